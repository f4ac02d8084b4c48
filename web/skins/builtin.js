// The built-in skins, in the order the picker and the settings list them.
import { BASE_SKIN_VARS, makeSkin } from './model.js';
import { derivePalette } from './palette.js';
import { SKIN_FONTS, mergeSkinFonts } from './fonts.js';
import { SKIN_CSS } from './skin-css.js';
import { SKIN_ART } from './art.js';

const D = true;
const B = false;

// Geometry: [radius, radius-sm, font-size, row-h, gap]; missing entries keep the base.
const geo = (r, rs, fs, rh, gap) => {
  const g = {};
  if (r) g.radius = r;
  if (rs) g['radius-sm'] = rs;
  if (fs) g['font-size'] = fs;
  if (rh) g['row-h'] = rh;
  if (gap) g.gap = gap;
  return g;
};
const R14 = geo('14px', '9px');

const PLAIN = ['accent-soft', 'accent-hover', 'track', 'glow', 'glow-soft', 'app-bg', 'panel-bg', 'dialog-bg'];
const NO_BACKS = ['app-bg', 'panel-bg', 'dialog-bg'];
const NO_PANEL_BACKS = ['panel-bg', 'dialog-bg'];
const NO_DIALOG_BACK = ['dialog-bg'];

// A generated scene in front of a vertical gradient in the scene's own colours.
const artBg = (id, stops) => `${SKIN_ART[id]} center / cover no-repeat, linear-gradient(180deg, ${stops})`;

const WIN_UI = "'Segoe UI Variable Text', Tahoma, ";
const MAC_UI = "'SF Pro Text', 'Helvetica Neue', ";
const OSX_UI = "'Lucida Grande', 'Helvetica Neue', ";
const UBU_UI = "Ubuntu, Cantarell, 'DejaVu Sans', ";
const uiWithout = (lead) => ({ 'font-ui': lead + BASE_SKIN_VARS['font-ui'].replace(/^'Inter', /, '') });

const icons = (dir, arc, img, code, media, file) => ({
  'icon-dir': dir,
  'icon-arc': arc,
  'icon-img': img,
  'icon-code': code,
  'icon-media': media,
  'icon-file': file,
});

// Complete sets of the skins whose every value is fixed.
const PELLORY = {
  radius: '14px',
  'radius-sm': '9px',
  bg: '#04091C',
  'bg-alt': '#071331',
  panel: '#08142F',
  'panel-alt': '#0C1C42',
  fg: '#EAF4FF',
  'fg-dim': '#8FA9CC',
  accent: '#1E9BFF',
  'accent-soft': '#5FC4FF',
  'accent-hover': '#3AACFF',
  'accent-fg': '#FFFFFF',
  cursor: 'rgba(30,155,255,.30)',
  'cursor-fg': '#FFFFFF',
  'cursor-off': 'rgba(95,196,255,.10)',
  marked: '#FFD166',
  dir: '#9FD8FF',
  border: 'rgba(95,196,255,.18)',
  header: 'rgba(4,9,28,.55)',
  status: 'rgba(4,9,28,.55)',
  dialog: '#0B1A3E',
  danger: '#FF6B7A',
  ok: '#3DDC97',
  track: '#122244',
  shadow: '0 24px 70px rgba(0,0,0,.65), 0 0 40px rgba(30,155,255,.10)',
  glow: 'rgba(30,155,255,.55)',
  'glow-soft': 'rgba(95,196,255,.22)',
  'app-bg': 'radial-gradient(1200px 600px at 50% -10%, rgba(95,196,255,.16), transparent 60%), linear-gradient(180deg, #102658 0%, #04091C 100%)',
  'panel-bg': 'linear-gradient(180deg, #0E224E 0%, #050C24 100%)',
  'dialog-bg': 'linear-gradient(180deg, #0E224E 0%, #050C24 100%)',
  ...icons('#5FC4FF', '#FFB45C', '#C69BFF', '#3DDC97', '#FF6B7A', '#8FA9CC'),
};

const PELLORY_LIGHT = {
  radius: '14px',
  'radius-sm': '9px',
  bg: '#EEF5FF',
  'bg-alt': '#E3EEFC',
  panel: '#FFFFFF',
  'panel-alt': '#F2F7FF',
  fg: '#081733',
  'fg-dim': '#3F5A80',
  accent: '#1E9BFF',
  'accent-soft': '#1584E6',
  'accent-hover': '#3AACFF',
  'accent-fg': '#FFFFFF',
  cursor: 'rgba(30,155,255,.20)',
  'cursor-fg': '#04122B',
  'cursor-off': 'rgba(30,155,255,.08)',
  marked: '#C2410C',
  dir: '#0B5CAD',
  border: 'rgba(30,120,220,.22)',
  header: 'rgba(225,238,255,.85)',
  status: 'rgba(225,238,255,.85)',
  dialog: '#FFFFFF',
  danger: '#E0344B',
  ok: '#12A870',
  track: '#D6E6FA',
  shadow: '0 24px 60px rgba(20,60,120,.22), 0 0 30px rgba(30,155,255,.10)',
  glow: 'rgba(30,155,255,.35)',
  'glow-soft': 'rgba(30,155,255,.16)',
  'app-bg': 'radial-gradient(1200px 600px at 50% -10%, rgba(95,196,255,.35), transparent 60%), linear-gradient(180deg, #DCEBFF 0%, #F6FAFF 100%)',
  'panel-bg': 'linear-gradient(180deg, #FFFFFF 0%, #F3F8FF 100%)',
  'dialog-bg': 'linear-gradient(180deg, #FFFFFF 0%, #F0F6FF 100%)',
  ...icons('#1E9BFF', '#D9822B', '#8B5CF6', '#0F9D6B', '#E0344B', '#5B7398'),
};

const HARBOR = {
  bg: '#0b151c',
  'bg-alt': '#0f1d26',
  panel: '#112430',
  'panel-alt': '#142a37',
  fg: '#dcd5c4',
  'fg-dim': '#7f949f',
  accent: '#3fb8a6',
  'accent-fg': '#06201c',
  cursor: '#1d5e6e',
  'cursor-fg': '#f4efe2',
  'cursor-off': '#1a3341',
  marked: '#f2b84b',
  dir: '#8fd3e6',
  border: '#1f3a49',
  header: '#0d1b24',
  status: '#0d1b24',
  dialog: '#122733',
  danger: '#ef6f6c',
  ok: '#5ed3a0',
  shadow: '0 18px 50px rgba(0,0,0,.55)',
  ...icons('#6cc4dd', '#e0a24a', '#b58be0', '#6fd1a0', '#e27a8b', '#8fa2ad'),
};

const WIN95 = {
  radius: '0px',
  'radius-sm': '0px',
  bg: '#008080',
  'bg-alt': '#007B7B',
  panel: '#C0C0C0',
  'panel-alt': '#ADADAD',
  fg: '#000000',
  'fg-dim': '#3F3F3F',
  accent: '#000080',
  'accent-soft': '#4A4AA8',
  'accent-hover': '#000066',
  'accent-fg': '#FFFFFF',
  cursor: 'rgba(0,0,128,.22)',
  'cursor-fg': '#FFFFFF',
  'cursor-off': 'rgba(0,0,128,.08)',
  marked: '#B45309',
  dir: '#000080',
  border: 'rgba(0,0,0,.35)',
  header: '#C0C0C0',
  status: '#C0C0C0',
  dialog: '#C0C0C0',
  danger: '#C42B1C',
  ok: '#107C10',
  track: '#9C9C9C',
  shadow: '0 16px 40px rgba(0,0,0,.18), 0 1px 0 rgba(255,255,255,.65) inset',
  glow: 'rgba(0,0,128,.32)',
  'glow-soft': 'rgba(74,74,168,.18)',
  'app-bg':
    'repeating-linear-gradient(0deg, rgba(255,255,255,.030) 0 1px, transparent 1px 2px), linear-gradient(180deg, #0A8A8A 0%, #008080 55%, #057070 100%)',
  'panel-bg': 'linear-gradient(180deg, #C0C0C0 0%, #ADADAD 100%)',
  'dialog-bg': 'linear-gradient(180deg, #C0C0C0 0%, #ADADAD 100%)',
  ...icons('#000080', '#C77700', '#7B4FBD', '#107C10', '#C42B1C', '#3F3F3F'),
};

const ROCKIES = {
  bg: '#151B1F',
  'bg-alt': '#192126',
  panel: '#1D262C',
  'panel-alt': '#222D34',
  fg: '#E4EAEC',
  'fg-dim': '#8D9DA4',
  accent: '#7FB3D5',
  'accent-soft': '#B7D8EC',
  'accent-hover': '#95C3E0',
  'accent-fg': '#0D1A22',
  cursor: '#2F4A3C',
  'cursor-fg': '#F4FAF6',
  'cursor-off': '#26332D',
  marked: '#F0B45A',
  dir: '#9CCB9F',
  border: '#2C3A41',
  header: '#171E22',
  status: '#171E22',
  dialog: '#1F292F',
  danger: '#E07368',
  ok: '#86C88A',
  track: '#28343B',
  shadow: '0 20px 55px rgba(0,0,0,.55)',
  glow: 'rgba(127,179,213,.35)',
  'glow-soft': 'rgba(183,216,236,.12)',
  art: '#03060D 0%, #061324 14%, #0A2539 30%, #194256 44%, #2E4C5C 54.5%, #584634 60%, #74513A 63.2%, #402D20 66%, #21160F 70%, #100A06 80%, #060302 100%',
  'panel-bg': 'linear-gradient(180deg, rgba(31,41,47,.95) 0%, rgba(22,29,34,.97) 100%)',
  'dialog-bg': 'linear-gradient(180deg, #24313A 0%, #1A2227 100%)',
  ...icons('#9CCB9F', '#F0B45A', '#C2A4D8', '#86C88A', '#E08A7E', '#8D9DA4'),
};

const EIGHT_BIT = {
  'row-h': '26px',
  gap: '8px',
  radius: '0px',
  'radius-sm': '0px',
  bg: '#1D1D3A',
  'bg-alt': '#22224A',
  panel: '#000000',
  'panel-alt': '#0C0C1C',
  fg: '#FCFCFC',
  'fg-dim': '#A4A4C8',
  accent: '#F83800',
  'accent-soft': '#FCA044',
  'accent-hover': '#FF5A2A',
  'accent-fg': '#FCFCFC',
  cursor: '#0058F8',
  'cursor-fg': '#FCFCFC',
  'cursor-off': '#24245A',
  marked: '#F8D878',
  dir: '#3CBCFC',
  border: '#FCFCFC',
  header: '#000000',
  status: '#000000',
  dialog: '#000000',
  danger: '#F83800',
  ok: '#00B800',
  track: '#24245A',
  shadow: '6px 6px 0 #000000',
  glow: 'transparent',
  'glow-soft': 'transparent',
  'app-bg':
    'linear-gradient(0deg, #C84C0C 0 4px, #000 4px 6px, transparent 6px) 0 100% / 32px 40px repeat-x, conic-gradient(#22224A 25%, #1D1D3A 0 50%, #22224A 0 75%, #1D1D3A 0) 0 0 / 16px 16px',
  'panel-bg': '#000000',
  'dialog-bg': '#000000',
  ...icons('#3CBCFC', '#F8D878', '#F878F8', '#00B800', '#F83800', '#A4A4C8'),
};

// Each row: id, name, dark, [bg, panel, fg, accent], own variables, variables the skin leaves out.
// Own variables overlay the palette filled from the four core colours.
const ROWS = [
  ['pellory', 'Pellory Blue (default)', D, null, PELLORY],
  ['pellory-light', 'Pellory Bright', B, null, PELLORY_LIGHT],
  [
    'tcblack',
    'Black Skin',
    D,
    ['#1A1A1A', '#1E1E1E', '#F0F0F0', '#3E7BD6'],
    {
      ...geo('0px', '2px', '15px', '29px', '6px'),
      'font-ui':
        "'Segoe UI', 'Segoe UI Variable Text', system-ui, -apple-system, 'Helvetica Neue', Arial, 'Noto Sans', 'Microsoft YaHei', 'PingFang SC', 'Yu Gothic UI', 'Meiryo', 'Hiragino Sans', 'Malgun Gothic', 'Apple SD Gothic Neo', 'Nirmala UI', 'Noto Sans Devanagari', 'Noto Sans Bengali', 'Segoe UI Arabic', 'Noto Sans Arabic', sans-serif",
      'font-mono': "Consolas, 'Cascadia Mono', 'JetBrains Mono', ui-monospace, monospace",
      border: '#3A3A3A',
      header: '#252525',
      status: '#252525',
      dialog: '#232323',
      cursor: '#264F78',
      'cursor-off': '#2A2A2A',
      glow: 'transparent',
      'glow-soft': 'transparent',
      shadow: '0 10px 30px rgba(0,0,0,.6)',
      'app-bg': 'linear-gradient(180deg, #1F1F1F 0%, #1A1A1A 100%)',
      'panel-bg': '#1E1E1E',
      'dialog-bg': '#232323',
    },
  ],
  ['harbor', 'Harbor', D, null, HARBOR],
  ['daylight', 'Daylight', B, ['#e9edf0', '#fbfcfc', '#1f2b33', '#1b7f8c'], {}, PLAIN],
  [
    'nord',
    'Nord',
    D,
    ['#272c36', '#2e3440', '#d8dee9', '#88c0d0'],
    { border: '#3b4252', 'cursor-off': '#3b4252', marked: '#ebcb8b', danger: '#bf616a', ok: '#a3be8c' },
    PLAIN,
  ],
  [
    'dracula',
    'Dracula',
    D,
    ['#1e1f29', '#282a36', '#f8f8f2', '#bd93f9'],
    { 'fg-dim': '#8b93c1', border: '#44475a', marked: '#f1fa8c', danger: '#ff5555', ok: '#50fa7b' },
    PLAIN,
  ],
  [
    'solarized',
    'Solarized Dark',
    D,
    ['#00212a', '#002b36', '#93a1a1', '#2aa198'],
    { 'fg-dim': '#839496', border: '#0a4654', marked: '#b58900', danger: '#dc322f', ok: '#859900' },
    PLAIN,
  ],
  [
    'classic',
    'Classic Blue (Norton style)',
    D,
    ['#000080', '#0000a8', '#d0e8ff', '#00a8a8'],
    {
      ...geo('0px', '0px', '13px', '22px', '4px'),
      'fg-dim': '#8fb8e0',
      header: '#00a8a8',
      status: '#00a8a8',
      dialog: '#a8a8a8',
      border: '#5555ff',
      cursor: '#00a8a8',
      'cursor-fg': '#000000',
      'cursor-off': '#0000d0',
      marked: '#ffff55',
      shadow: '6px 6px 0 rgba(0,0,0,.6)',
    },
    PLAIN,
  ],
  [
    'terminal',
    'Phosphor',
    D,
    ['#040a05', '#07110a', '#6fe08f', '#6fe08f'],
    {
      ...geo('2px', '2px', '13px', '23px'),
      'fg-dim': '#3f8a55',
      border: '#1c3a24',
      marked: '#d8ff6f',
    },
    PLAIN,
  ],
  [
    'matrix',
    'Matrix',
    D,
    ['#000000', '#000A02', '#39FF6A', '#00FF41'],
    {
      ...geo('3px', '2px', '13px', '24px'),
      'fg-dim': '#1FA83E',
      border: 'rgba(0,255,65,.22)',
      'app-bg':
        'repeating-linear-gradient(90deg, rgba(0,255,65,.035) 0 1px, transparent 1px 14px), radial-gradient(900px 500px at 50% 0%, rgba(0,255,65,.12), transparent 70%), #000000',
    },
    NO_DIALOG_BACK,
  ],
  [
    'linux',
    'Linux Terminal',
    D,
    ['#2C001E', '#300A24', '#FFFFFF', '#E95420'],
    { ...geo('6px', '4px', '13.5px', '24px', '8px'), 'fg-dim': '#B9A3B1' },
    NO_BACKS,
  ],
  [
    'cartoon',
    'Cartoon',
    B,
    ['#FFE45C', '#FFFFFF', '#1A1A1A', '#FF4FA0'],
    {
      ...geo('18px', '12px', '15px', '30px', '12px'),
      border: '#1A1A1A',
      'fg-dim': '#4A4A4A',
      shadow: '6px 6px 0 #1A1A1A',
      'app-bg': 'radial-gradient(circle at 20% 20%, rgba(255,255,255,.55) 0 3px, transparent 4px) 0 0 / 28px 28px, #FFE45C',
    },
    NO_PANEL_BACKS,
  ],
  [
    'highvis',
    'High Visibility (large text)',
    D,
    ['#000000', '#000000', '#FFFFFF', '#FFE600'],
    {
      ...geo('6px', '4px', '19px', '36px', '10px'),
      'fg-dim': '#E0E0E0',
      border: '#FFFFFF',
      cursor: '#FFE600',
      'cursor-fg': '#000000',
    },
    NO_BACKS,
  ],
  ['western', 'Wild West', B, ['#E9D3A4', '#F4E4BC', '#3B2412', '#8B3A1A'], { ...geo('4px', '3px', '14.5px', '28px'), border: 'rgba(91,50,24,.35)' }],
  ['aquamarine', 'Aquamarine', D, ['#021A1C', '#05282C', '#DDFBF5', '#2EE6C8'], R14],
  ['mars', 'Mars Explorer', D, ['#160805', '#24100A', '#F6DCC8', '#FF6A2B'], geo('8px', '5px')],
  ['chocolate', 'Chocolate', D, ['#1C110B', '#2A1A10', '#F3E3CF', '#D9984A'], geo('12px', '8px')],
  ['tropical', 'Tropical', B, ['#E7FBF6', '#FFFFFF', '#0E2E2A', '#00A99D'], geo('16px', '10px', '14.5px'), NO_DIALOG_BACK],
  ['rainy', 'Rainy Days', D, ['#14191F', '#1C232B', '#D5DEE7', '#6FA3C8'], {}],
  ['france', 'France (Bleu Blanc Rouge)', B, ['#F3F5FA', '#FFFFFF', '#0B1A3A', '#0055A4'], { danger: '#EF4135' }, NO_DIALOG_BACK],
  ['pizza', 'Pepperoni Pizza', B, ['#E9B56A', '#FFF4D6', '#3A1B0C', '#C7261C'], geo('16px', '10px', '14.5px')],
  ['rockies', 'Rocky Mountains', D, null, ROCKIES],
  ['iceland', 'Cold Iceland', B, ['#E4F1F7', '#F8FCFE', '#0E2A38', '#1F86B5'], geo('12px', '8px')],
  ['swamps', 'Swamps', D, ['#0E120A', '#161D10', '#D3DBB4', '#8DB33A'], {}],
  ['nude', 'Nude Body', B, ['#F1E0D4', '#FBF4EF', '#4A3128', '#B87A63'], geo('16px', '10px')],
  ['sugar', 'Sugar Sweet', B, ['#FFE6F2', '#FFFFFF', '#4A1F3D', '#FF4F9A'], geo('18px', '12px', '14.5px'), NO_DIALOG_BACK],
  ['halloween', 'Halloween', D, ['#0F0814', '#1A0F22', '#F6E7D7', '#FF7A1A'], {}],
  ['christmas', 'Christmas', D, ['#0A1D14', '#10291D', '#F6F1E4', '#D6262F'], { marked: '#F2C14E', ok: '#4CC38A' }],
  ['easter', 'Easter', B, ['#F8F5E4', '#FFFFFF', '#3A3350', '#8E6CCF'], geo('16px', '10px'), NO_DIALOG_BACK],
  [
    'lightning',
    'Lightning',
    D,
    ['#04070E', '#0C0F1E', '#EAEEFF', '#8FC3FF'],
    {
      art: '#0C1226 0%, #070B18 60%, #04070E 100%',
      'panel-bg': 'linear-gradient(180deg, rgba(16,20,40,.94) 0%, rgba(10,13,28,.96) 100%)',
    },
  ],
  ['metallic', 'Metallic', D, ['#25282C', '#2F3338', '#EEF1F4', '#C3CDD7'], { danger: '#FF8F9A' }],
  ['underwater', 'Deep Underwater', D, ['#010610', '#03101F', '#C4ECFF', '#00D1FF'], {}],
  ['aliens', 'Aliens', D, ['#04080A', '#081210', '#D2FFE9', '#39FF14'], {}],
  ['bloody', 'Bloody Hell', D, ['#0B0203', '#150406', '#F2DADA', '#C3001A'], {}],
  ['channel', 'Channel Bag', D, ['#0A0A0B', '#131315', '#F4F1EA', '#C9A45C'], {}],
  ['lightblue', 'Light Blue', B, ['#EAF4FD', '#FFFFFF', '#12324F', '#3D9BE9'], {}, NO_DIALOG_BACK],
  ['sunny', 'Sunny Day', B, ['#FFF7DC', '#FFFFFF', '#3B2A05', '#F59E0B'], R14, NO_DIALOG_BACK],
  ['purplerain', 'Purple Rain', D, ['#11071D', '#1A0D2C', '#EEDFFF', '#A855F7'], {}],
  ['rainforest', 'Rain Forest', D, ['#07140D', '#0D2116', '#DDF5E3', '#2FBF71'], {}],
  ['8bit', '8-Bit Game', D, null, EIGHT_BIT],
  ['moon', 'Moon', D, ['#070B18', '#0F1830', '#E8ECF8', '#A9C4FF'], { art: '#02040C 0%, #0B1430 55%, #070B18 100%' }],
  ['america', 'America', D, ['#081227', '#101C38', '#F2F5FB', '#E23A4E'], { art: '#0A1836 0%, #081227 55%, #3A0E18 100%' }],
  ['pattaya', 'Pattaya Neons', D, ['#090510', '#17102A', '#F8ECFF', '#FF3FA4'], { art: '#1A0630 0%, #0E0820 60%, #090510 100%' }],
  ['burgers', 'Burgers Tokyo', D, ['#160A07', '#271310', '#FFE9DC', '#FF7A2F'], { art: '#2A0E0A 0%, #1E0C08 60%, #160A07 100%' }],
  ['sushi', 'Sushi', D, ['#0A0F0D', '#15211A', '#EFE9DA', '#8FBF58'], { art: '#1A1410 0%, #2A1C12 60%, #0A0F0D 100%' }],
  [
    'amiga',
    'Amiga Computer',
    B,
    ['#06509E', '#D8D8D0', '#14161A', '#FF8800'],
    { ...geo('4px', '2px'), art: '#0A5CB0 0%, #06509E 100%', header: '#D8D8D0', status: '#D8D8D0' },
  ],
  ['msx', 'MSX Computer', D, ['#020A20', '#061634', '#DCE8FF', '#FF3B30'], { ...geo('4px', '2px'), art: '#06205A 0%, #031036 50%, #020A20 100%' }],
  ['colecovision', 'Colecovision', D, ['#08040F', '#17102A', '#EDE6FF', '#B06BFF'], { ...geo('6px', '3px'), art: '#140A28 0%, #0C0618 60%, #08040F 100%' }],
  ['zx-spectrum', 'ZX Spectrum', D, ['#060606', '#121216', '#F0F0F5', '#2FC7D8'], { ...geo('2px', '1px'), art: '#101014 0%, #060606 100%' }],
  ['catlife', 'Cat Life', B, ['#F1DCC0', '#F8EBD6', '#3A2A1C', '#C97C3F'], { ...geo('16px', '10px'), art: '#F8E6CC 0%, #F1DCC0 60%, #E2C49E 100%' }],
  ['doglife', 'Dog Life', B, ['#E4EFF7', '#F3F8FB', '#22303A', '#C98A48'], { ...geo('16px', '10px'), art: '#CFE6F5 0%, #E4EFF7 55%, #9CCB7A 100%' }],
  [
    'mario',
    'Mario Bros',
    B,
    ['#5C94FC', '#F8F1E0', '#1E2A3A', '#E52521'],
    { ...geo('6px', '4px'), art: '#5C94FC 0%, #5C94FC 85%, #C84C0C 100%', header: 'rgba(248,241,224,.96)', status: 'rgba(248,241,224,.96)' },
  ],
  ['cs', 'Counter Strike', D, ['#2A2A34', '#3A332A', '#F3E9D9', '#B6E33A'], { ...geo('6px', '3px'), art: '#1E2032 0%, #B0704E 55%, #2A2A34 100%' }],
  ['chess', 'Chess', D, ['#1B120C', '#2C1D13', '#F0E3CE', '#D8B46A'], { ...geo('6px', '4px'), art: '#2C1D13 0%, #1B120C 100%' }],
  [
    'win10',
    'Windows 10',
    B,
    ['#E9EEF4', '#FFFFFF', '#131313', '#0078D7'],
    { ...geo('2px', '1px'), ...uiWithout(WIN_UI), 'app-bg': 'linear-gradient(180deg, #E9EEF4 0%, #DDE5EE 100%)' },
  ],
  [
    'win11',
    'Windows 11',
    B,
    ['#EEF0F3', '#FFFFFF', '#151515', '#0067C0'],
    {
      ...geo('8px', '5px'),
      ...uiWithout(WIN_UI),
      'app-bg': 'radial-gradient(1000px 600px at 70% 0%, rgba(0,103,192,.18), transparent 65%), linear-gradient(180deg, #EEF0F3 0%, #E6E9EE 100%)',
    },
  ],
  [
    'winvista',
    'Windows Vista',
    D,
    ['#07131F', '#1A3E5C', '#EAF5FD', '#4FC3F7'],
    {
      ...geo('6px', '4px'),
      ...uiWithout(WIN_UI),
      'app-bg': 'radial-gradient(900px 420px at 30% 110%, rgba(79,195,247,.28), transparent 70%), linear-gradient(180deg, #0C2438 0%, #07131F 100%)',
      'panel-bg': 'linear-gradient(180deg, rgba(46,96,138,.92) 0%, rgba(26,62,92,.95) 40%, rgba(18,44,66,.97) 100%)',
    },
  ],
  [
    'win7',
    'Windows 7',
    B,
    ['#DCEEFA', '#F6FBFF', '#0B2438', '#3C9BE0'],
    {
      ...geo('5px', '3px'),
      ...uiWithout(WIN_UI),
      'app-bg': 'radial-gradient(900px 500px at 20% 100%, rgba(60,155,224,.35), transparent 70%), linear-gradient(180deg, #BFE0F7 0%, #DCEEFA 100%)',
    },
  ],
  ['win95', 'Windows 95', B, null, { ...WIN95, 'font-ui': "'MS Sans Serif', Tahoma, " + BASE_SKIN_VARS['font-ui'].replace(/^'Inter', /, '') }],
  ['macos-tahoe', 'macOS Tahoe', B, ['#F2F6FB', 'rgba(255,255,255,.86)', '#0A0A0C', '#0A84FF'], { ...geo('14px', '10px'), ...uiWithout(MAC_UI) }],
  ['macos-sequoia', 'macOS Sequoia', B, ['#FBF3E9', '#FFFDFA', '#241C14', '#FF9F0A'], { ...geo('12px', '8px'), ...uiWithout(MAC_UI) }],
  ['macos-sonoma', 'macOS Sonoma', B, ['#FFE7D6', '#FFFCFA', '#2A1A14', '#FF6B4A'], { ...geo('11px', '8px'), ...uiWithout(MAC_UI) }],
  ['macos-ventura', 'macOS Ventura', B, ['#D9EAFB', '#FBFDFF', '#0F2136', '#1E8FFF'], { ...geo('10px', '7px'), ...uiWithout(MAC_UI) }],
  ['macos-monterey', 'macOS Monterey', B, ['#E7DFF7', '#FDFCFF', '#1E1630', '#7A5CF0'], { ...geo('10px', '7px'), ...uiWithout(MAC_UI) }],
  ['macos-big-sur', 'macOS Big Sur', B, ['#EFEAF2', '#FFFFFF', '#1A1620', '#FF5A8A'], { ...geo('10px', '7px'), ...uiWithout(MAC_UI) }],
  ['macos-catalina', 'macOS Catalina', D, ['#080D18', '#16213A', '#E8EDF7', '#4C9BFF'], { ...geo('10px', '7px'), ...uiWithout(MAC_UI) }],
  ['macos-mojave', 'macOS Mojave', D, ['#100C10', '#241B18', '#F2E7DC', '#E0A05A'], { ...geo('8px', '6px'), ...uiWithout(MAC_UI) }],
  ['macos-sierra', 'macOS Sierra', B, ['#1D5A6B', '#F7FAFB', '#122026', '#2EA3C4'], { ...geo('6px', '4px'), ...uiWithout(OSX_UI) }],
  ['osx-el-capitan', 'OS X El Capitan', B, ['#D6DAE0', '#F7F8F9', '#161A1E', '#7C8B99'], { ...geo('5px', '3px'), ...uiWithout(OSX_UI) }],
  ['osx-yosemite', 'OS X Yosemite', B, ['#16293E', 'rgba(244,249,253,.92)', '#0E1C28', '#3B82D6'], { ...geo('4px', '3px'), ...uiWithout(OSX_UI) }],
  ['osx-mavericks', 'OS X Mavericks', B, ['#2E5F8A', '#EFF2F5', '#0C1B28', '#2B7FC4'], { ...geo('4px', '3px'), ...uiWithout(OSX_UI) }],
  ['osx-lion', 'Mac OS X Lion', B, ['#9EA3AB', '#E9EAEC', '#14161A', '#6F7A86'], { ...geo('4px', '3px'), ...uiWithout(OSX_UI) }],
  ['osx-leopard', 'Mac OS X Leopard', B, ['#2E6FA8', '#EAF3FB', '#0A1A28', '#2F8CD8'], { ...geo('6px', '4px'), ...uiWithout(OSX_UI) }],
  ['osx-tiger', 'Mac OS X Tiger', B, ['#8A8E92', '#D8DADD', '#101214', '#5A6672'], { ...geo('3px', '2px'), ...uiWithout(OSX_UI) }],
  ['ubuntu-resolute', 'Ubuntu Resolute Raccoon', B, ['#DDE3EA', '#FCFDFE', '#16191D', '#E95420'], { ...geo('8px', '6px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-noble', 'Ubuntu Noble Numbat', D, ['#141313', '#262322', '#F2EFEC', '#E95420'], { ...geo('8px', '6px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-jammy', 'Ubuntu Jammy Jellyfish', B, ['#DED0F2', '#FCFAFF', '#1B1230', '#E95420'], { ...geo('8px', '6px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-focal', 'Ubuntu Focal Fossa', B, ['#DFDEE8', '#FAFAFC', '#1A1426', '#E95420'], { ...geo('6px', '4px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-bionic', 'Ubuntu Bionic Beaver', B, ['#3A0C2C', '#F7F2F5', '#1F1219', '#E95420'], { ...geo('6px', '4px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-xenial', 'Ubuntu Xenial Xerus', B, ['#D8BFEC', '#FDFCFF', '#1C1430', '#E95420'], { ...geo('4px', '3px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-trusty', 'Ubuntu Trusty Tahr', D, ['#1C0F09', '#2A1610', '#F6EDE8', '#DD4814'], { ...geo('4px', '3px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-precise', 'Ubuntu Precise Pangolin', B, ['#DDD6E0', '#F7F5F8', '#1B1420', '#DD4814'], { ...geo('4px', '3px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-natty', 'Ubuntu Natty Narwhal', B, ['#FADFE9', '#FFFCFD', '#2A1620', '#DD4814'], { ...geo('4px', '3px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-lucid', 'Ubuntu Lucid Lynx', D, ['#14060F', '#2A0C22', '#F4E9F0', '#DD4814'], { ...geo('4px', '3px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-karmic', 'Ubuntu Karmic Koala', D, ['#141312', '#2A2724', '#EFECE8', '#DD4814'], { ...geo('4px', '3px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-hardy', 'Ubuntu Hardy Heron', D, ['#180705', '#2C110D', '#F6E8E2', '#DD4814'], { ...geo('3px', '2px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-gutsy', 'Ubuntu Gutsy Gibbon', B, ['#C9A87C', '#F5EEE0', '#1B1208', '#DD4814'], { ...geo('3px', '2px'), ...uiWithout(UBU_UI) }],
  ['ubuntu-dapper', 'Ubuntu Dapper Drake', B, ['#6E3418', '#F3E6D8', '#1E1208', '#C4551F'], { ...geo('3px', '2px'), ...uiWithout(UBU_UI) }],
];

function buildSkin([id, name, dark, core, own = {}, omit = []]) {
  const { art, ...ownVars } = own;
  let vars = core ? { ...derivePalette(dark, ...core), ...ownVars } : { ...ownVars };
  if (art) vars['app-bg'] = artBg(id, art);
  for (const k of omit) delete vars[k];
  const skin = makeSkin(id, name, dark, vars, SKIN_CSS[id]);
  return mergeSkinFonts(skin, SKIN_FONTS[id]);
}

// A skin whose variables are worked out the first time they are read: the
// palettes and scenes of every skin would otherwise cost each start.
function buildEntry(row) {
  const [id, name, dark] = row;
  let vars = null;
  const skin = { id, name, dark: !!dark };
  Object.defineProperty(skin, 'vars', {
    enumerable: true,
    configurable: true,
    get: () => (vars ??= buildSkin(row).vars),
    set: (value) => {
      vars = value;
    },
  });
  const css = [SKIN_CSS[id], SKIN_FONTS[id]?.css].filter(Boolean).join('\n');
  if (css) skin.css = css;
  return skin;
}

export const BUILTIN_SKINS = Object.freeze(ROWS.map(buildEntry));
