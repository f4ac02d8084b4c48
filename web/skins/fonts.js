// Interface and code fonts that skins name. The families are embedded with the page
// (web/styles/fonts.css); a family a skin names that is not embedded is used when the
// system has it and otherwise falls through the stack.
import { BASE_SKIN_VARS } from './model.js';

const q = (families) => families.map((f) => `'${f}'`).join(', ');
export const sansStack = (...families) => `${q(families)}, ${BASE_SKIN_VARS['font-ui']}`;
export const monoStack = (...families) => `${q(families)}, 'JetBrains Mono', ui-monospace, monospace`;
const brand = (family, extra) => `.brand { font-family: '${family}', var(--font-ui); ${extra} }`;

const sans = (...f) => ({ ui: sansStack(...f) });
const mono = (...f) => ({ ui: monoStack(...f), mono: monoStack(...f) });

// id -> {ui, mono?, size?, css?}
export const SKIN_FONTS = Object.freeze({
  harbor: sans('IBM Plex Sans Variable'),
  daylight: { ...sans('Source Sans 3 Variable'), size: '14.5px' },
  nord: sans('Nunito Sans Variable'),
  dracula: sans('Fira Sans'),
  solarized: { ...sans('Source Sans 3 Variable'), size: '14.5px' },
  classic: { ...mono('IBM Plex Mono'), size: '13px' },
  terminal: { ...mono('Share Tech Mono'), size: '14px' },
  matrix: { ...mono('Share Tech Mono'), size: '14px' },
  linux: { ...mono('Ubuntu Mono'), size: '15.5px' },
  cartoon: { ...sans('Comic Neue', 'Comic Sans MS'), size: '15.5px' },
  highvis: sans('Atkinson Hyperlegible', 'Verdana'),
  western: { ...sans('Roboto Slab Variable', 'Rockwell'), mono: monoStack('Courier Prime', 'Courier New') },
  aquamarine: sans('Nunito Variable'),
  mars: sans('Exo 2 Variable'),
  chocolate: { ...sans('Alegreya Sans'), size: '15px' },
  tropical: { ...sans('Poppins'), size: '14px' },
  rainy: sans('Work Sans Variable'),
  france: { ...sans('Montserrat Variable'), size: '13.5px' },
  pizza: sans('Fredoka Variable'),
  rockies: sans('Cabin Variable'),
  iceland: sans('Manrope Variable'),
  swamps: { ...sans('Barlow'), size: '14.5px' },
  nude: sans('DM Sans Variable'),
  sugar: { ...sans('Baloo 2 Variable'), size: '15px' },
  halloween: { ...sans('Rubik Variable'), css: brand('Creepster', 'font-size: 19px; letter-spacing: .04em;') },
  christmas: { ...sans('Merriweather Sans Variable'), size: '13.5px', css: brand('Mountains of Christmas', 'font-size: 20px; font-weight: 700;') },
  easter: { ...sans('Quicksand Variable'), css: 'body { font-weight: 500; }' },
  lightning: { ...sans('Titillium Web'), size: '14.5px', css: brand('Orbitron Variable', 'font-weight: 700; letter-spacing: .1em;') },
  metallic: sans('Saira Variable'),
  underwater: { ...sans('Lexend Variable'), size: '13.5px' },
  aliens: {
    ...sans('Space Grotesk Variable'),
    css: brand('Orbitron Variable', 'font-weight: 700;') + " .dlg-title { font-family: 'Orbitron Variable', var(--font-ui); }",
  },
  bloody: { ...sans('Libre Franklin Variable'), size: '13.5px', css: brand('Nosifer', 'font-size: 15px; letter-spacing: .04em;') },
  channel: {
    ...sans('Jost Variable'),
    size: '14.5px',
    css: brand('Playfair Display Variable', 'font-weight: 600;') + " .dlg-title { font-family: 'Playfair Display Variable', var(--font-ui); }",
  },
  lightblue: sans('Figtree Variable'),
  sunny: sans('Nunito Variable'),
  purplerain: sans('Outfit Variable'),
  rainforest: sans('Signika Variable'),
  moon: { ...sans('DM Sans Variable'), size: '14.5px' },
  america: { ...sans('Libre Franklin Variable'), size: '14px' },
  pattaya: { ...sans('Outfit Variable'), size: '14.5px' },
  burgers: { ...sans('Baloo 2 Variable'), size: '14.5px' },
  sushi: { ...sans('Jost Variable'), size: '14.5px' },
  amiga: { ...sans('IBM Plex Sans Variable'), size: '13.5px' },
  msx: { ui: monoStack('VT323'), size: '18px' },
  colecovision: { ...mono('Share Tech Mono'), size: '14px' },
  'zx-spectrum': { ...mono('Share Tech Mono'), size: '14px' },
  catlife: { ...sans('Nunito Variable'), size: '14.5px' },
  doglife: { ...sans('Nunito Variable'), size: '14.5px' },
  mario: { ...sans('Baloo 2 Variable'), size: '15px', css: ".brand { font-family: 'Press Start 2P', monospace; font-size: 11px; }" },
  cs: { ...sans('Barlow'), size: '14px' },
  chess: { ...sans('DM Sans Variable'), size: '14.5px' },
  '8bit': {
    ...mono('VT323'),
    size: '19px',
    css: ".brand, .dlg-title, .btn, .fn b, .tb-btn { font-family: 'Press Start 2P', monospace; font-size: 10px; line-height: 1.6; }",
  },
});

// Applies a font-table row to a skin: the table wins over the skin's own values and
// its rules follow the skin's own rules.
export function mergeSkinFonts(skin, row) {
  if (!row) return skin;
  if (row.ui) skin.vars['font-ui'] = row.ui;
  if (row.mono) skin.vars['font-mono'] = row.mono;
  if (row.size) skin.vars['font-size'] = row.size;
  if (row.css) skin.css = skin.css ? skin.css + '\n' + row.css : row.css;
  return skin;
}
