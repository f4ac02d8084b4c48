// Shapes drawn by single scenes of the background pictures.
import { n1, starField, rect, circle, ellipse, path, text } from './art-kit.js';

const tr = (x, y, extra = '') => ` transform="translate(${n1(x)} ${n1(y)})${extra}"`;

export function neonSign(defs, x, y, w, h, word, colour) {
  const cx = x + w / 2;
  const cy = y + h / 2;
  const font = 'font-family="Arial, sans-serif" font-weight="bold" font-size="21" letter-spacing="5" text-anchor="middle" dominant-baseline="central"';
  const rot = ` transform="rotate(-90 ${n1(cx)} ${n1(cy)})"`;
  return (
    rect(x, y, w, h, 'none', ` rx="6" stroke="${colour}" stroke-width="5"${defs.blur(4)}`) +
    rect(x, y, w, h, 'none', ' rx="6" stroke="#FFFFFF" stroke-width="1.2" opacity="0.85"') +
    text(cx, cy, word, `${font} fill="${colour}"${rot}${defs.blur(3)}`) +
    text(cx, cy, word, `${font} fill="#FFFFFF" opacity="0.88"${rot}`)
  );
}

export function palmTree(x, y, scale, colour) {
  const s = (v) => n1(v * scale);
  let out = `<path d="M${n1(x)} ${n1(y)} Q${n1(x + s(30))} ${n1(y - s(160))} ${n1(x + s(10))} ${n1(y - s(300))}" fill="none" stroke="${colour}" stroke-width="${s(14)}" stroke-linecap="round"/>`;
  const tx = x + s(10);
  const ty = y - s(300);
  const fronds = [
    [-150, 40],
    [-120, 80],
    [-70, 110],
    [-20, 120],
    [30, 115],
    [80, 100],
    [130, 60],
    [160, 20],
    [5, -40],
  ];
  for (const [dx, dy] of fronds) {
    const ex = tx + s(dx);
    const ey = ty + s(dy);
    const mx = tx + s(dx * 0.5);
    const my = ty - s(45) + s(dy * 0.2);
    out += `<path d="M${n1(tx)} ${n1(ty)} Q${n1(mx)} ${n1(my)} ${n1(ex)} ${n1(ey)}" fill="none" stroke="${colour}" stroke-width="${s(9)}" stroke-linecap="round"/>`;
  }
  return out;
}

export function makiRoll(x, y, r, filling) {
  return (
    ellipse(x + 6, y + r * 0.9, r * 1.05, r * 0.28, '#000000', ' opacity="0.35"') +
    circle(x, y, r, '#0E1A12') +
    `<path d="M${n1(x - r * 0.8)} ${n1(y - r * 0.45)} A${n1(r * 0.92)} ${n1(r * 0.92)} 0 0 1 ${n1(x + r * 0.3)} ${n1(y - r * 0.88)}" fill="none" stroke="#2F4A33" stroke-width="${n1(r * 0.1)}" stroke-linecap="round"/>` +
    circle(x, y, r * 0.8, '#F3EFE3') +
    starField(46, Math.round(x), [x - r * 0.56, y - r * 0.56, x + r * 0.56, y + r * 0.56], r * 0.04, r * 0.08, '#FFFFFF', 0.9) +
    circle(x, y, r * 0.36, filling) +
    circle(x + r * 0.2, y - r * 0.22, r * 0.11, '#7BC463')
  );
}

export function retroWindow(x, y, w, h, title, active) {
  return (
    rect(x + 8, y + 8, w, h, '#000000', ' opacity="0.35"') +
    rect(x, y, w, h, '#AAAAAA') +
    rect(x, y, w, 2, '#FFFFFF') +
    rect(x, y, 2, h, '#FFFFFF') +
    rect(x, y + h - 2, w, 2, '#555555') +
    rect(x + w - 2, y, 2, h, '#555555') +
    rect(x + 4, y + 4, w - 8, 26, active ? '#FF8800' : '#8A8A8A') +
    rect(x + 10, y + 9, 16, 16, '#FFFFFF', ' stroke="#000000" stroke-width="2"') +
    text(x + 38, y + 23, title, `font-family="Arial, sans-serif" font-weight="bold" font-size="17" fill="${active ? '#FFFFFF' : '#2A2A2A'}"`) +
    rect(x + 8, y + 36, w - 16, h - 44, '#C8C8C8', ' stroke="#777777" stroke-width="1"')
  );
}

export function pawPrint(x, y, size, angle, colour, opacity) {
  const s = size;
  return (
    `<g${tr(x, y, ` rotate(${angle})`)} fill="${colour}" opacity="${opacity}">` +
    ellipse(0, s * 0.35, s * 0.5, s * 0.42, colour) +
    ellipse(-s * 0.55, -s * 0.2, s * 0.17, s * 0.23, colour) +
    ellipse(-s * 0.2, -s * 0.52, s * 0.17, s * 0.24, colour) +
    ellipse(s * 0.2, -s * 0.52, s * 0.17, s * 0.24, colour) +
    ellipse(s * 0.55, -s * 0.2, s * 0.17, s * 0.23, colour) +
    '</g>'
  );
}

export function bone(x, y, len, angle, colour) {
  const h = len / 2;
  return (
    `<g${tr(x, y, ` rotate(${angle})`)}>` +
    rect(-h, -8, len, 16, colour, ' rx="8"') +
    circle(-h, -9, 11, colour) +
    circle(-h, 9, 11, colour) +
    circle(h, -9, 11, colour) +
    circle(h, 9, 11, colour) +
    '</g>'
  );
}

export function cloud(x, y, k) {
  return (
    `<g${tr(x, y, ` scale(${k})`)}>` +
    ellipse(6, 44, 118, 14, '#3E6FC9', ' opacity="0.25"') +
    ellipse(-60, 10, 46, 34, '#FFFFFF') +
    ellipse(-10, -14, 56, 46, '#FFFFFF') +
    ellipse(46, -4, 50, 40, '#FFFFFF') +
    ellipse(90, 16, 36, 28, '#FFFFFF') +
    rect(-100, 8, 220, 36, '#FFFFFF', ' rx="18"') +
    '</g>'
  );
}

export function chessPiece(x, y, scale, king, body = '#120D09', light = '#E3B778') {
  let out =
    `<g${tr(x, y, ` scale(${scale})`)}>` +
    ellipse(0, 0, 62, 16, body) +
    rect(-54, -26, 108, 26, body, ' rx="8"') +
    path('M-36 -26 Q-22 -90 -20 -150 L20 -150 Q22 -90 36 -26 Z', body) +
    rect(-34, -170, 68, 20, body, ' rx="6"');
  if (king) {
    out += path('M-30 -170 L-38 -232 L-14 -206 L0 -246 L14 -206 L38 -232 L30 -170 Z', body) + rect(-5, -290, 10, 48, body) + rect(-20, -276, 40, 10, body);
  } else {
    out += circle(0, -205, 38, body);
  }
  out +=
    path('M-24 -30 Q-12 -90 -10 -146', 'none', ` stroke="${light}" stroke-width="5" stroke-linecap="round" opacity="0.55"`) +
    path('M-46 -22 L46 -22', 'none', ` stroke="${light}" stroke-width="3" opacity="0.4"`) +
    (king ? '' : path('M-24 -222 A30 30 0 0 1 -4 -238', 'none', ` stroke="${light}" stroke-width="5" stroke-linecap="round" opacity="0.55"`)) +
    '</g>';
  return out;
}
