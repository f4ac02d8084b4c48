// The sixteen generated background scenes. Each is an SVG picture built from seeded
// generators and hand-placed shapes, turned into a CSS url the first time it is read
// (most runs show one skin, and drawing all sixteen would slow every start).
import {
  W,
  H,
  n1,
  svgUrl,
  seededRandom,
  Defs,
  rect,
  circle,
  ellipse,
  path,
  poly,
  line,
  text,
  op,
  starField,
  fivePointStar,
  waveRidge,
  mountainProfile,
  ridgePath,
  silhouettePath,
  snowCaps,
  treeLine,
  linearV,
  radial,
} from './art-kit.js';
import { neonSign, palmTree, makiRoll, retroWindow, pawPrint, bone, cloud, chessPiece } from './art-shapes.js';

const full = (fill, extra = '') => rect(0, 0, W, H, fill, extra);
const scene = (build) => {
  const d = new Defs();
  const body = build(d);
  return svgUrl(String(d) + body);
};

function moon() {
  return scene((d) => {
    d.add(
      linearV('sky', [
        [0, '#02040C'],
        [0.6, '#0B1430'],
        [1, '#070B18'],
      ]),
    );
    d.add(
      radial('moonFace', [
        [0, '#F4F6FF'],
        [0.7, '#DCE3F5'],
        [1, '#B8C3DE'],
      ]),
    );
    let s = full('url(#sky)');
    s += starField(230, 7, [0, 0, W, 620], 0.4, 1.7, '#E8ECF8', 0.9);
    s += circle(820, 250, 330, '#5F7FC8', op(0.16) + d.blur(60));
    s += circle(820, 250, 150, 'url(#moonFace)');
    for (const [x, y, r, o] of [
      [770, 200, 30, 0.18],
      [870, 230, 22, 0.16],
      [800, 310, 40, 0.14],
      [880, 320, 16, 0.2],
      [740, 270, 14, 0.18],
      [850, 170, 12, 0.15],
    ]) {
      s += circle(x, y, r, '#8A96B8', op(o));
    }
    const bands = [
      [650, 330, 360, 34],
      [980, 380, 300, 28],
      [420, 420, 420, 40],
      [860, 470, 380, 36],
      [220, 520, 460, 44],
      [760, 580, 520, 50],
    ];
    for (const [x, y, rx, ry] of bands) s += ellipse(x, y, rx, ry, '#1A2748', op(0.55) + d.blur(18));
    s += circle(820, 250, 190, '#FFFFFF', op(0.06) + d.blur(30));
    return s;
  });
}

function america() {
  return scene((d) => {
    d.add(
      linearV('fade', [
        [0, '#081227', 0.35],
        [1, '#050B1A', 0.85],
      ]),
    );
    let s = starField(90, 23, [0, 0, 1200, 430], 0.5, 1.8, '#EDF1FA', 0.85);
    for (let row = 0; row < 5; row++) {
      for (let col = 0; col < 7; col++) {
        const x = 96 + col * 168 + (row % 2 ? 84 : 0);
        if (x >= 1050) continue;
        s += fivePointStar(x, 74 + row * 72, 18, '#EDF1FA', 0.92);
      }
    }
    s += fivePointStar(930, 300, 140, '#3E6BFF', 0.1);
    s += fivePointStar(930, 300, 46, '#DCE6FF', 0.14);
    for (let i = 0; i < 7; i++) {
      s += rect(-20, 452 + i * 50, 1240, 26, i % 2 ? '#8C1626' : '#A61E2E', op(Math.round((0.95 - i * 0.035) * 1000) / 1000));
    }
    s += rect(0, 430, W, H - 430, 'url(#fade)');
    return s;
  });
}

function pattaya() {
  return scene((d) => {
    d.add(
      linearV('sky', [
        [0, '#1A0630'],
        [0.7, '#0E0820'],
        [1, '#090510'],
      ]),
    );
    let s = full('url(#sky)');
    s += circle(300, 520, 320, '#FF2E9A', op(0.22) + d.blur(70));
    s += circle(900, 480, 300, '#20D8FF', op(0.16) + d.blur(70));
    const r = seededRandom(8);
    let x = -30;
    let city = '';
    while (x < 1210) {
      const w = 45 + r() * 85;
      const h = 90 + r() ** 1.5 * 250;
      const top = 690 - h;
      city += rect(x, top, w, h, '#07040C');
      for (let wy = top + 12; wy + 10 < 684; wy += 26) {
        for (let wx = x + 8; wx + 6 < x + w - 4; wx += 19) {
          if (r() < 0.3) city += rect(wx, wy, 6, 10, r() < 0.6 ? '#FFC56B' : '#7FE9FF', op(0.45));
        }
      }
      x += w + 8;
    }
    s += city;
    s += neonSign(d, 170, 250, 56, 190, 'HOTEL', '#FF2E9A');
    s += neonSign(d, 470, 320, 52, 130, 'BAR', '#20D8FF');
    s += neonSign(d, 760, 280, 54, 160, 'CLUB', '#FFD23F');
    s += palmTree(1010, 720, 0.95, '#030106') + palmTree(1120, 740, 0.75, '#030106');
    s += rect(0, 690, W, 110, '#06030A');
    s += rect(120, 712, 180, 6, '#FF2E9A', op(0.5) + d.blur(6)) + rect(420, 740, 150, 5, '#20D8FF', op(0.45) + d.blur(6));
    s += rect(700, 722, 200, 6, '#FF2E9A', op(0.4) + d.blur(8)) + rect(960, 760, 160, 5, '#20D8FF', op(0.4) + d.blur(6));
    s += rect(0, 692, W, 3, '#FF3FA4', op(0.35) + d.blur(3));
    return s;
  });
}

function burgers() {
  return scene((d) => {
    d.add(
      '<pattern id="tiles" width="60" height="40" patternUnits="userSpaceOnUse"><rect width="60" height="40" fill="#1E0C08"/><rect x="1" y="1" width="58" height="38" fill="#2A120C"/></pattern>',
    );
    let s = full('url(#tiles)') + full('#160A07', op(0.45));
    s += circle(520, 360, 230, 'none', ` stroke="#FF3F9A" stroke-width="18"${d.blur(12)}`);
    s += circle(520, 360, 230, 'none', ' stroke="#FFD0E6" stroke-width="4"');
    // The burger, from the top bun down.
    s += path('M390 340 Q390 230 520 225 Q650 230 650 340 Z', '#D9893A');
    s += path('M410 300 Q440 250 520 246', 'none', ' stroke="#F2B05E" stroke-width="8" stroke-linecap="round" opacity="0.7"');
    for (const [x, y, a] of [
      [450, 290, -20],
      [490, 262, 10],
      [540, 270, -5],
      [590, 292, 25],
      [520, 305, 0],
      [610, 320, 15],
      [430, 325, -30],
    ]) {
      s += ellipse(x, y, 7, 3.5, '#FFF3D6', ` transform="rotate(${a} ${x} ${y})"`);
    }
    s += path('M380 344 Q520 360 660 344 L660 356 Q520 376 380 356 Z', '#5BB03A');
    s += poly(
      [
        [385, 356],
        [655, 356],
        [640, 378],
        [600, 372],
        [585, 392],
        [560, 374],
        [480, 374],
        [462, 394],
        [448, 374],
        [400, 378],
      ],
      '#F6C431',
    );
    s += rect(384, 372, 272, 40, '#5A2A16', ' rx="16"');
    s += path('M400 390 L640 390', 'none', ' stroke="#3C1A0C" stroke-width="3" opacity="0.6"');
    s += path('M392 412 L648 412 Q648 470 520 470 Q392 470 392 412 Z', '#C97A32');
    const neonText = (x, y, str, colour, size, spacing, weight) => {
      const a = `font-family="Arial Black, Arial, sans-serif" font-weight="${weight}" font-size="${size}" letter-spacing="${spacing}" text-anchor="middle"`;
      return (
        text(x, y, str, `${a} fill="${colour}"${d.blur(6)}`) +
        text(x, y, str, `${a} fill="${colour}"`) +
        text(x, y, str, `${a} fill="none" stroke="#FFFFFF" stroke-width="1.2" opacity="0.7"`)
      );
    };
    s += neonText(520, 672, 'BURGERS', '#FF3F9A', 66, 4, 900);
    s += neonText(520, 730, 'TOKYO', '#FFB43A', 48, 18, 700);
    for (const cx of [1000, 1110]) {
      s += rect(cx - 1, 0, 2, 560, '#3A1A12');
      for (let k = 0; k < 4; k++) {
        const cy = 90 + k * 130 + (cx > 1050 ? 50 : 0);
        const colour = k % 2 ? '#FFB43A' : '#FF4A3A';
        s += ellipse(cx, cy, 40, 52, colour, op(0.45) + d.blur(14));
        s += ellipse(cx, cy, 28, 40, colour) + rect(cx - 14, cy - 46, 28, 8, '#2A120C') + rect(cx - 14, cy + 38, 28, 8, '#2A120C');
        s += path(
          `M${cx - 24} ${cy - 12} L${cx + 24} ${cy - 12} M${cx - 27} ${cy + 8} L${cx + 27} ${cy + 8}`,
          'none',
          ' stroke="#000000" stroke-width="2" opacity="0.25"',
        );
      }
    }
    s += rect(0, 760, W, 40, '#0E0604') + rect(0, 756, W, 5, '#FF7A2F', op(0.9) + d.blur(5)) + rect(0, 757, W, 2, '#FFD7B0');
    return s;
  });
}

function sushi() {
  return scene((d) => {
    d.add(
      radial('spot', [
        [0, '#FFE2B0', 0.35],
        [1, '#FFE2B0', 0],
      ]),
    );
    let s = full('#0A0F0D');
    s += rect(0, 0, W, 430, '#141A16');
    for (let i = 0; i < 6; i++) {
      const y = 430 + i * 62;
      s += rect(0, y, W, 62, i % 2 ? '#5A3A22' : '#654328');
      s += rect(0, y, W, 2, '#2E1D10', op(0.8));
      s += path(`M0 ${y + 30} Q300 ${y + 22} 600 ${y + 34} T1200 ${y + 28}`, 'none', ' stroke="#7A5434" stroke-width="2" opacity="0.4"');
    }
    s += ellipse(600, 540, 620, 300, 'url(#spot)');
    s += makiRoll(380, 540, 70, '#E4603A') + makiRoll(560, 560, 70, '#E4603A') + makiRoll(740, 535, 70, '#F0A03C');
    s += ellipse(930, 600, 110, 30, '#000000', op(0.3));
    s += ellipse(920, 580, 100, 34, '#F3EFE3');
    s += path('M818 570 Q830 520 930 526 Q1020 530 1030 572 Q940 590 818 570 Z', '#EE7A4A');
    for (const x of [860, 900, 940, 980]) s += path(`M${x} 532 Q${x + 12} 552 ${x + 6} 578`, 'none', ' stroke="#FFD2B8" stroke-width="5" opacity="0.7"');
    s += `<g transform="rotate(-8 600 700)">${rect(250, 690, 700, 12, '#C89B62', ' rx="6"')}${rect(250, 716, 700, 12, '#B8864E', ' rx="6"')}</g>`;
    s += ellipse(1060, 450, 80, 26, '#1C1C1C') + ellipse(1060, 446, 64, 18, '#2A150A') + ellipse(1040, 442, 18, 5, '#FFFFFF', op(0.2));
    s += path('M200 600 Q215 580 235 590 Q250 600 238 612 Q215 620 200 600 Z', '#8FBF58');
    const r = seededRandom(16);
    for (let i = 0; i < 16; i++) {
      const x = 150 + r() * 900;
      const y = 470 + r() * 300;
      s += ellipse(x, y, 2 + r() * 3, 1.5 + r() * 2, '#F3EFE3', op(0.8));
    }
    return s;
  });
}

function amiga() {
  return scene((d) => {
    d.add('<clipPath id="ball"><circle cx="900" cy="300" r="120"/></clipPath>');
    d.add(
      '<pattern id="check" width="60" height="60" patternUnits="userSpaceOnUse" patternTransform="rotate(20) skewX(-8)"><rect width="30" height="30" fill="#FFFFFF"/><rect x="30" y="30" width="30" height="30" fill="#FFFFFF"/></pattern>',
    );
    d.add(
      radial('shine', [
        [0, '#FFFFFF', 0.55],
        [1, '#FFFFFF', 0],
      ]),
    );
    let s = full('#06509E');
    s += retroWindow(80, 70, 560, 330, 'WORKBENCH', true);
    s += retroWindow(430, 310, 480, 280, 'CORRABOX', false);
    for (const [x, label] of [
      [110, 'CORRABOX'],
      [260, 'DISK'],
    ]) {
      s += rect(x, 540, 70, 70, '#202020') + rect(x + 14, 540, 42, 24, '#BDBDBD') + rect(x + 12, 580, 46, 30, '#F2F2F2');
      s += text(x + 35, 640, label, 'font-family="Arial, sans-serif" font-weight="bold" font-size="15" fill="#FFFFFF" text-anchor="middle"');
    }
    s += circle(900, 300, 170, '#FF3A3A', op(0.25) + d.blur(30));
    s += circle(900, 300, 120, '#E01010');
    s += `<g clip-path="url(#ball)">${rect(760, 160, 280, 280, 'url(#check)')}</g>`;
    s += circle(860, 250, 60, 'url(#shine)');
    s += ellipse(920, 445, 110, 14, '#000000', op(0.3));
    // The screen's title strip along the top, where the editor's top bar sits.
    s += rect(0, 0, W, 48, '#D8D8D0') + rect(0, 48, W, 2, '#14161A', op(0.6));
    s += rect(0, 756, W, 44, '#AAAAAA') + rect(0, 756, W, 2, '#FFFFFF');
    s += text(600, 786, 'TORVANE', 'font-family="Arial, sans-serif" font-weight="bold" font-size="20" letter-spacing="6" fill="#06509E" text-anchor="middle"');
    return s;
  });
}

function msx() {
  return scene((d) => {
    d.add('<pattern id="scan" width="6" height="6" patternUnits="userSpaceOnUse"><rect width="6" height="3" fill="#000000" opacity="0.28"/></pattern>');
    let s = full('#020A20');
    s += ellipse(600, 380, 620, 380, '#1A4AD8', op(0.35) + d.blur(80));
    const big = 'font-family="Arial Black, Arial, sans-serif" font-weight="900" font-size="250" text-anchor="middle" letter-spacing="10"';
    s += text(600, 360, 'MSX', `${big} fill="#FF2D2D"${d.blur(10)}`) + text(600, 360, 'MSX', `${big} fill="#FFFFFF"`);
    s += text(160, 470, 'BASIC', 'font-family="\'Courier New\', monospace" font-weight="bold" font-size="40" fill="#DCE8FF"');
    const widths = [420, 300, 520, 260, 380, 460, 220];
    widths.forEach((w, i) => {
      s += rect(160, 500 + i * 26, w, 12, '#8FB0FF', op(0.55));
    });
    s += text(160, 712, 'READY', 'font-family="\'Courier New\', monospace" font-weight="bold" font-size="30" fill="#DCE8FF"');
    s += rect(160, 722, 18, 26, '#DCE8FF');
    s += rect(860, 60, 280, 170, '#0B2C8C', ' stroke="#8FB0FF" stroke-width="3"') + rect(860, 60, 280, 26, '#8FB0FF');
    for (let i = 0; i < 3; i++) s += rect(882, 108 + i * 38, 236, 20, '#DCE8FF', op(0.8));
    s += full('url(#scan)');
    return s;
  });
}

function colecovision() {
  return scene((d) => {
    d.add('<clipPath id="low"><rect x="0" y="330" width="1200" height="470"/></clipPath>');
    let s = full('#08040F');
    const colours = ['#E8303A', '#F28C28', '#F6D33C', '#38B84C', '#2F7FE0', '#8A4DE0'];
    let arcs = '';
    colours.forEach((c, i) => {
      arcs += circle(600, 1040, 640 - i * 44, 'none', ` stroke="${c}" stroke-width="40"`);
    });
    s += `<g clip-path="url(#low)" opacity="0.55">${arcs}</g>`;
    s += rect(0, 330, W, 470, '#08040F', op(0.25));
    s += rect(70, 520, 230, 250, '#1A1328', ' rx="14" stroke="#3A2A58" stroke-width="3"');
    for (let k = 0; k < 12; k++) {
      const cx = 100 + (k % 3) * 66;
      const cy = 548 + Math.floor(k / 3) * 54;
      s += rect(cx, cy, 52, 38, '#2C2242', ' rx="6"') + rect(cx + 4, cy + 4, 44, 8, '#FFFFFF', op(0.08));
    }
    const a = 'font-family="Arial Black, Arial, sans-serif" font-weight="900" font-size="84" letter-spacing="8" text-anchor="middle"';
    s += text(600, 250, 'COLECOVISION', `${a} fill="#B06BFF"${d.blur(12)}`) + text(600, 250, 'COLECOVISION', `${a} fill="#EDE6FF"`);
    s += path('M1190 560 C1060 600 1140 700 1000 720 S900 790 860 800', 'none', ' stroke="#1E1E26" stroke-width="12" stroke-linecap="round"');
    s += path('M1190 560 C1060 600 1140 700 1000 720 S900 790 860 800', 'none', ' stroke="#4A4A5A" stroke-width="3" opacity="0.6"');
    return s;
  });
}

function zxSpectrum() {
  return scene((d) => {
    d.add(
      '<pattern id="grid" width="24" height="24" patternUnits="userSpaceOnUse"><path d="M24 0 L0 0 0 24" fill="none" stroke="#1A1A22" stroke-width="1"/></pattern>',
    );
    let s = full('#060606') + full('url(#grid)');
    const stripes = ['#D7332E', '#E8B426', '#3BD14A', '#2FC7D8'];
    let band = '';
    stripes.forEach((c, i) => {
      const o = i * 46;
      const pts = [
        [560 + o, 800],
        [620 + o, 800],
        [1200, 220 + o - 30],
        [1200, 160 + o - 30],
      ];
      band += poly(pts, c, op(0.55) + d.blur(10)) + poly(pts, c);
    });
    s += band;
    const bars = ['#000000', '#0022C7', '#D62816', '#D433C7', '#00C525', '#00C7C9', '#CCC82A', '#CACACA'];
    bars.forEach((c, i) => {
      s += rect(40 + i * 60, 30, 52, 14, c, c === '#000000' ? ' stroke="#333333"' : '');
    });
    for (let i = 0; i < 5; i++) s += rect(80 + i * 110, 700, 60, 60, stripes[i % 4], op(0.16) + d.blur(6));
    return s;
  });
}

function catlife() {
  return scene((d) => {
    d.add(
      radial('lamp', [
        [0, '#FFE2B0', 0.85],
        [1, '#FFE2B0', 0],
      ]),
    );
    let s = full('#F1DCC0') + ellipse(300, 120, 620, 420, 'url(#lamp)');
    for (const [x, y, a] of [
      [120, 620, -20],
      [220, 540, 10],
      [160, 420, -35],
      [980, 160, 25],
      [1080, 260, 40],
      [420, 700, -10],
    ]) {
      s += pawPrint(x, y, 34, a, '#C97C3F', 0.22);
    }
    const body = '#D9822B';
    const dark = '#A85A1C';
    s += ellipse(800, 730, 170, 24, '#7A4A20', op(0.25));
    s += path('M920 700 C1040 690 1060 590 990 560 C960 548 950 580 980 590 C1010 610 990 660 910 670 Z', body);
    s += ellipse(780, 600, 130, 140, body);
    s += ellipse(780, 700, 150, 40, body);
    s += circle(780, 430, 86, body);
    s +=
      poly(
        [
          [712, 380],
          [700, 300],
          [756, 352],
        ],
        body,
      ) +
      poly(
        [
          [848, 380],
          [860, 300],
          [804, 352],
        ],
        body,
      );
    s +=
      poly(
        [
          [716, 370],
          [710, 322],
          [746, 354],
        ],
        '#F2B08A',
      ) +
      poly(
        [
          [844, 370],
          [850, 322],
          [814, 354],
        ],
        '#F2B08A',
      );
    for (const dy of [0, 26, 52])
      s += path(`M${700} ${560 + dy} Q730 ${550 + dy} 748 ${566 + dy}`, 'none', ` stroke="${dark}" stroke-width="9" stroke-linecap="round"`);
    for (const dy of [0, 26, 52])
      s += path(`M${860} ${560 + dy} Q830 ${550 + dy} 812 ${566 + dy}`, 'none', ` stroke="${dark}" stroke-width="9" stroke-linecap="round"`);
    s += path('M760 360 L764 390 M780 356 L780 388 M800 360 L796 390', 'none', ` stroke="${dark}" stroke-width="7" stroke-linecap="round"`);
    s += ellipse(748, 430, 12, 15, '#3A2A1C') + ellipse(812, 430, 12, 15, '#3A2A1C');
    s += circle(752, 425, 4, '#FFFFFF') + circle(816, 425, 4, '#FFFFFF');
    s += poly(
      [
        [772, 458],
        [788, 458],
        [780, 468],
      ],
      '#B0504A',
    );
    s += path('M700 462 L630 450 M700 472 L628 476 M860 462 L930 450 M860 472 L932 476', 'none', ' stroke="#3A2A1C" stroke-width="2" opacity="0.7"');
    s += ellipse(780, 620, 70, 90, '#F2C9A0', op(0.55));
    return s;
  });
}

function doglife() {
  return scene((d) => {
    let s = full('#E4EFF7');
    s += circle(980, 150, 150, '#FFF6D6', op(0.6) + d.blur(30)) + circle(980, 150, 70, '#FFF4C8');
    s += ellipse(300, 820, 620, 230, '#9CCB7A') + ellipse(960, 850, 600, 250, '#86BB66');
    const fur = '#C98A48';
    s += ellipse(640, 700, 150, 26, '#4C7A3A', op(0.35));
    s += ellipse(640, 590, 110, 130, fur);
    s += ellipse(590, 690, 44, 24, fur) + ellipse(690, 690, 44, 24, fur);
    s += circle(640, 410, 90, fur);
    s += ellipse(640, 450, 50, 36, '#E8C08C');
    s += path('M560 360 C520 380 520 480 556 500 C580 470 580 400 580 380 Z', '#8A5A2C');
    s += path('M720 360 C760 380 760 480 724 500 C700 470 700 400 700 380 Z', '#8A5A2C');
    s += circle(610, 400, 10, '#22303A') + circle(670, 400, 10, '#22303A');
    s += ellipse(640, 438, 16, 11, '#22303A');
    s += path('M640 450 Q640 468 624 470 M640 450 Q640 468 656 470', 'none', ' stroke="#22303A" stroke-width="3" stroke-linecap="round"');
    s += rect(572, 484, 136, 18, '#D6262F', ' rx="9"') + circle(640, 514, 12, '#F6C431');
    s += bone(260, 700, 90, -15, '#F6F1E4') + bone(430, 740, 70, 20, '#F6F1E4') + bone(930, 720, 80, 8, '#F6F1E4');
    for (const x of [150, 360, 820, 1080]) {
      s += path(`M${x} 780 L${x + 6} 750 L${x + 12} 780 L${x + 20} 744 L${x + 26} 780 L${x + 34} 756 L${x + 40} 780 Z`, '#6FA850');
    }
    return s;
  });
}

function mario() {
  return scene((d) => {
    d.add(
      '<pattern id="brick" width="48" height="24" patternUnits="userSpaceOnUse"><rect width="48" height="24" fill="#C84C0C"/><path d="M0 0 H48 M0 12 H48 M24 0 V12 M0 12 V24 M48 12 V24" stroke="#000000" stroke-width="2" opacity="0.55"/></pattern>',
    );
    let s = full('#5C94FC');
    s += cloud(180, 130, 1) + cloud(560, 90, 0.8) + cloud(960, 170, 1.1);
    for (const [x, k] of [
      [140, 1],
      [600, 0.7],
      [880, 0.9],
    ]) {
      s += `<g transform="translate(${x} 704) scale(${k})">${ellipse(0, 0, 90, 50, '#3FB83A')}${ellipse(70, 6, 70, 40, '#3FB83A')}${ellipse(-60, 10, 60, 34, '#3FB83A')}${ellipse(-10, -20, 30, 14, '#8CE36E', op(0.6))}</g>`;
    }
    const block = (x, y) => rect(x, y, 48, 48, 'url(#brick)', ' stroke="#000000" stroke-width="2"');
    s += block(380, 420) + block(428, 420) + block(524, 420) + block(572, 420);
    s += rect(476, 420, 48, 48, '#F8B800', ' stroke="#000000" stroke-width="2"') + rect(482, 426, 36, 36, 'none', ' stroke="#C84C0C" stroke-width="2"');
    s += text(
      500,
      458,
      '?',
      'font-family="Arial Black, Arial, sans-serif" font-weight="900" font-size="36" fill="#FFFFFF" text-anchor="middle" stroke="#000000" stroke-width="1.5"',
    );
    s +=
      ellipse(500, 360, 14, 22, '#F8D030', ' stroke="#C88000" stroke-width="3"') + ellipse(700, 520, 14, 22, '#F8D030', ' stroke="#C88000" stroke-width="3"');
    s += rect(1010, 560, 140, 40, '#2FA82A', ' stroke="#000000" stroke-width="3"') + rect(1022, 600, 116, 130, '#2FA82A', ' stroke="#000000" stroke-width="3"');
    s += rect(1036, 566, 14, 30, '#9CF07A', op(0.7)) + rect(1044, 604, 12, 120, '#9CF07A', op(0.6));
    s += rect(0, 730, W, 70, 'url(#brick)');
    return s;
  });
}

function cs() {
  return scene((d) => {
    d.add(
      linearV('dusk', [
        [0, '#1E2032'],
        [0.3, '#4A3A4A'],
        [0.55, '#B0704E'],
        [0.7, '#E8A46A'],
        [0.72, '#8A6A4E'],
        [1, '#2A2A34'],
      ]),
    );
    let s = full('url(#dusk)');
    s += circle(760, 470, 260, '#FFD08A', op(0.45) + d.blur(60)) + circle(760, 470, 70, '#FFE2B0', op(0.8));
    const camo = seededRandom(21);
    for (let i = 0; i < 26; i++) {
      const cx = -60 + camo() * 1320;
      const cy = -60 + camo() * 920;
      if (cx >= 300 && cx <= 1080 && cy >= 120 && cy <= 640) continue;
      const rad = 60 + camo() * 96;
      const pts = [];
      for (let k = 0; k < 7; k++) {
        const a = (k / 7) * Math.PI * 2;
        const rr = rad * (0.7 + camo() * 0.5);
        pts.push([cx + Math.cos(a) * rr, cy + Math.sin(a) * rr * 0.7]);
      }
      s += poly(pts, i % 2 ? '#3A4A2A' : '#5A4A30', op(0.12));
    }
    const r = seededRandom(9);
    let x = -20;
    while (x < 1220) {
      const w = 60 + r() * 120;
      const h = 50 + r() ** 1.4 * 180;
      const top = 576 - h;
      s += rect(x, top, w, h, '#8A6A4E') + rect(x, top, w, 6, '#6A4E38');
      for (let wy = top + 16; wy + 14 < 570; wy += 28) {
        for (let wx = x + 10; wx + 12 < x + w - 6; wx += 24) {
          s += rect(wx, wy, 12, 14, r() < 0.2 ? '#FFD27A' : '#3A2A22', op(0.85));
        }
      }
      x += w + 14;
    }
    s += rect(0, 576, W, 224, '#5A4634');
    for (const [bx, by, bs] of [
      [180, 520, 60],
      [240, 540, 40],
      [960, 500, 80],
    ]) {
      s += rect(bx, by + (576 - by - bs) + 0, bs, bs, '#A07840', ' stroke="#5A3E20" stroke-width="4"');
      s += path(`M${bx} ${576 - bs} L${bx + bs} 576 M${bx + bs} ${576 - bs} L${bx} 576`, 'none', ' stroke="#5A3E20" stroke-width="3"');
    }
    s += rect(1100, 420, 10, 156, '#3A2A1C');
    s += rect(0, 500, W, 120, '#E8B48A', op(0.15) + d.blur(30));
    const g = '#7CFF4A';
    s += circle(600, 400, 110, 'none', ` stroke="${g}" stroke-width="2" opacity="0.7"`);
    s += path('M600 270 V370 M600 430 V530 M470 400 H570 M630 400 H730', 'none', ` stroke="${g}" stroke-width="2" opacity="0.8"`);
    s += path('M540 340 H520 V360 M660 340 H680 V360 M540 460 H520 V440 M660 460 H680 V440', 'none', ` stroke="${g}" stroke-width="3" opacity="0.7"`);
    s += circle(600, 400, 2.5, g);
    return s;
  });
}

function chess() {
  return scene((d) => {
    d.add(
      radial('lamp', [
        [0, '#FFD9A0', 0.55],
        [1, '#FFD9A0', 0],
      ]),
    );
    d.add(
      linearV('sheen', [
        [0, '#000000', 0.55],
        [1, '#FFFFFF', 0.06],
      ]),
    );
    let s = full('#1B120C') + ellipse(600, 200, 700, 420, 'url(#lamp)');
    const top = 360;
    const bottom = 800;
    const yAt = (n) => top + (bottom - top) * (n / 8) ** 1.55;
    const hwAt = (n) => 220 + (760 - 220) * (n / 8) ** 1.55;
    let board = '';
    for (let row = 0; row < 8; row++) {
      const y0 = yAt(row);
      const y1 = yAt(row + 1);
      const h0 = hwAt(row);
      const h1 = hwAt(row + 1);
      for (let col = 0; col < 8; col++) {
        const a = col / 8;
        const b = (col + 1) / 8;
        const pts = [
          [600 - h0 + 2 * h0 * a, y0],
          [600 - h0 + 2 * h0 * b, y0],
          [600 - h1 + 2 * h1 * b, y1],
          [600 - h1 + 2 * h1 * a, y1],
        ];
        board += poly(pts, (row + col) % 2 ? '#4E3120' : '#DCC49E');
      }
    }
    s +=
      board +
      poly(
        [
          [380, top],
          [820, top],
          [1360, bottom],
          [-160, bottom],
        ],
        'url(#sheen)',
      );
    s += rect(0, top - 24, W, 24, '#120D09');
    s += chessPiece(500, 520, 0.9, true) + chessPiece(700, 470, 0.6, false) + chessPiece(330, 470, 0.5, false);
    s += chessPiece(1020, 770, 0.8, false, '#E3C79C', '#FFF3DC');
    return s;
  });
}

function rockies() {
  return scene((d) => {
    let far = mountainProfile(185, 576, 258, 11, 140, 2.5);
    far = far.map((y, i) => {
      const r = i / (far.length - 1);
      const w = Math.max(0, 1 - Math.abs(r - 0.72) / 0.1);
      return y * (1 - w) + Math.max(y, 502) * w;
    });
    const mid = mountainProfile(202, 706, 156, 10, 120, 2);
    const near = mountainProfile(303, 760, 92, 9, 110, 2);
    const front = mountainProfile(404, 786, 28, 9, 90, 1);
    let s = starField(46, 41, [0, 0, 1200, 400], 0.5, 1.6, '#EAF0FF', 0.4);
    s += circle(864, 486, 430, '#42586C', op(0.3) + d.blur(40));
    s += circle(864, 486, 220, '#A8704A', op(0.5) + d.blur(40));
    s += circle(864, 486, 104, '#E0954F', op(0.75) + d.blur(14));
    s += circle(864, 486, 44, '#FFD79E', op(0.95) + d.blur(6));
    s += rect(864 - 160, 486 - 3.5, 320, 7, '#FFC98A', op(0.4) + d.blur(6));
    s += circle(864, 486, 17, '#FFF6E2');
    const streaks = (list, o, colour) => `<g opacity="${o}"${d.blur(14)}>${list.map(([x, y, w, h, c]) => ellipse(x, y, w, h, c || colour)).join('')}</g>`;
    s += streaks(
      [
        [300, 210, 260, 8, '#6C7E92'],
        [620, 250, 300, 7, '#C89A7A'],
        [980, 300, 240, 6, '#8A8FA0'],
        [180, 330, 200, 6, '#A07A66'],
      ],
      0.38,
    );
    s += streaks(
      [
        [760, 380, 280, 6],
        [1020, 420, 200, 5],
        [520, 400, 180, 5],
      ],
      0.3,
      '#F2BE8E',
    );
    const sil = silhouettePath(far);
    s += path(sil, '#182833') + path(sil, '#6E5B49', op(0.1));
    s += snowCaps(far, 414, 1200, '#7E93A4');
    s += path(ridgePath(far), 'none', ' stroke="#E8A468" stroke-width="3.5" opacity="0.32"');
    const msil = silhouettePath(mid);
    s += path(msil, '#0E1B26') + path(msil, '#5A4A3A', op(0.08));
    s += snowCaps(mid, 572, 1200, '#54697C');
    s += path(ridgePath(mid), 'none', ' stroke="#D08E58" stroke-width="2.5" opacity="0.24"');
    s += path(silhouettePath(near), '#060F15');
    s += path(ridgePath(near), 'none', ' stroke="#8A6B50" stroke-width="2" opacity="0.2"');
    s += rect(0, 520, W, 120, '#C08A5A', op(0.08) + d.blur(40));
    s += path(silhouettePath(front), '#03070A');
    s += treeLine(
      front.map((y) => y - 4),
      34,
      48,
      '#020505',
    );
    s += treeLine(
      front.map((y) => y - 26),
      18,
      27,
      '#040808',
    );
    return s;
  });
}

function lightning() {
  return scene((d) => {
    let s = full('#04070E');
    s += ellipse(820, 180, 420, 260, '#3A5A9A', op(0.35) + d.blur(60)) + ellipse(300, 240, 300, 200, '#2A3A6A', op(0.3) + d.blur(60));
    for (const [x, y, rx, ry] of [
      [160, 90, 260, 90],
      [520, 60, 320, 100],
      [900, 80, 330, 110],
      [1150, 160, 220, 90],
      [380, 220, 260, 70],
      [720, 240, 240, 60],
      [1040, 300, 200, 60],
    ]) {
      s += ellipse(x, y, rx, ry, '#0A0E1C', op(0.85) + d.blur(26));
    }
    const bolt = [
      [858, 0],
      [842, 90],
      [872, 150],
      [800, 260],
      [826, 320],
      [730, 450],
      [748, 500],
      [640, 640],
      [660, 680],
      [564, 770],
    ];
    const layers = [
      [34, '#3A7BFF', 0.18, 18],
      [18, '#6FA8FF', 0.35, 8],
      [9, '#A9CCFF', 0.6, 3],
      [4.5, '#DCEBFF', 0.9, 0],
      [1.8, '#FFFFFF', 1, 0],
    ];
    for (const [w, c, o, b] of layers) s += line(bolt, c, w, op(o) + (b ? d.blur(b) : ''));
    const branches = [
      [
        [826, 320],
        [900, 380],
        [930, 460],
      ],
      [
        [730, 450],
        [660, 500],
        [620, 520],
      ],
      [
        [872, 150],
        [940, 200],
        [980, 190],
      ],
      [
        [748, 500],
        [800, 570],
        [806, 630],
      ],
    ];
    for (const br of branches) s += line(br, '#8FC3FF', 6, op(0.3) + d.blur(4)) + line(br, '#EAF2FF', 1.6, op(0.85));
    s += line(
      [
        [300, 40],
        [320, 140],
        [280, 220],
        [310, 300],
      ],
      '#8FC3FF',
      2,
      op(0.25) + d.blur(2),
    );
    s += path(silhouettePath(waveRidge(5, 780, 26, 2)), '#02040A');
    const r = seededRandom(9);
    let rain = '';
    for (let i = 0; i < 300; i++) {
      const x = r() * 1260;
      const y = r() * 800;
      const len = 10 + r() * 18;
      const o = (0.05 + r() * 0.13).toFixed(2);
      rain += `<path d="M${n1(x)} ${n1(y)} L${n1(x - 9)} ${n1(y + len)}" stroke="#BFD6FF" stroke-width="1" opacity="${o}"/>`;
    }
    s += rain + full('#2A5AFF', op(0.04));
    return s;
  });
}

const BUILDERS = {
  moon,
  america,
  pattaya,
  burgers,
  sushi,
  amiga,
  msx,
  colecovision,
  'zx-spectrum': zxSpectrum,
  catlife,
  doglife,
  mario,
  cs,
  chess,
  rockies,
  lightning,
};

const drawn = new Map();
const drawScene = (id) => {
  if (!drawn.has(id)) drawn.set(id, BUILDERS[id]());
  return drawn.get(id);
};

export const SKIN_ART = Object.freeze(
  Object.defineProperties({}, Object.fromEntries(Object.keys(BUILDERS).map((id) => [id, { enumerable: true, get: () => drawScene(id) }]))),
);
