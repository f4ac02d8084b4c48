// Interface translations. Every visible text is written in English in the
// code; the English text is the key into the table of the language in force.
// Only that one table is loaded, once, before the controller is built.

import { getSetting, setSetting } from "../shell/settings.js";

export const UI_LANGUAGES = Object.freeze(
  [
    { code: "en", name: "English", native: "English" },
    { code: "zh", name: "Chinese", native: "中文" },
    { code: "hi", name: "Hindi", native: "हिन्दी" },
    { code: "es", name: "Spanish", native: "Español" },
    { code: "fr", name: "French", native: "Français" },
    { code: "ar", name: "Arabic", native: "العربية", rtl: true },
    { code: "bn", name: "Bengali", native: "বাংলা" },
    { code: "pt", name: "Portuguese", native: "Português" },
    { code: "ru", name: "Russian", native: "Русский" },
    { code: "ja", name: "Japanese", native: "日本語" },
    { code: "th", name: "Thai", native: "ไทย" },
  ].map((entry) => Object.freeze(entry)),
);

const CODES = new Set(UI_LANGUAGES.map((l) => l.code));

// One chunk per language; listed out so the bundler can split them.
const LOADERS = {
  zh: () => import("./zh/index.js"),
  hi: () => import("./hi/index.js"),
  es: () => import("./es/index.js"),
  fr: () => import("./fr/index.js"),
  ar: () => import("./ar/index.js"),
  bn: () => import("./bn/index.js"),
  pt: () => import("./pt/index.js"),
  ru: () => import("./ru/index.js"),
  ja: () => import("./ja/index.js"),
  th: () => import("./th/index.js"),
};

// ---- flags: small drawings on a 30 by 20 grid, shown at 21 by 14 px ----

function svg(body) {
  return (
    '<svg class="flag" viewBox="0 0 30 20" width="21" height="14" preserveAspectRatio="none" ' +
    'aria-hidden="true" focusable="false" xmlns="http://www.w3.org/2000/svg">' +
    body +
    "</svg>"
  );
}

function num(v) {
  return String(Math.round(v * 1000) / 1000);
}

// Horizontal stripes by relative height; each drawn a little taller so no
// seam shows between neighbours.
function stripes(colors, weights = colors.map(() => 1)) {
  const sum = weights.reduce((a, b) => a + b, 0);
  let y = 0;
  return colors
    .map((color, i) => {
      const h = (weights[i] / sum) * 20;
      const rect = `<rect x="0" y="${num(y)}" width="30" height="${num(h + 0.05)}" fill="${color}"/>`;
      y += h;
      return rect;
    })
    .join("");
}

function vstripes(colors) {
  return colors.map((c, i) => `<rect x="${i * 10}" y="0" width="10" height="20" fill="${c}"/>`).join("");
}

// A five-pointed star as ten points, inner points at 0.4 of the radius,
// the first point straight up.
export function starPoints(cx, cy, r) {
  const pts = [];
  for (let i = 0; i < 10; i++) {
    const radius = i % 2 === 0 ? r : r * 0.4;
    const angle = -Math.PI / 2 + (i * Math.PI) / 5;
    pts.push(`${num(cx + radius * Math.cos(angle))},${num(cy + radius * Math.sin(angle))}`);
  }
  return pts.join(" ");
}

function star(cx, cy, r, color) {
  return `<polygon points="${starPoints(cx, cy, r)}" fill="${color}"/>`;
}

export const LANGUAGE_FLAGS = Object.freeze({
  en: svg(
    '<rect width="30" height="20" fill="#012169"/>' +
      '<path d="M0,0 L30,20 M30,0 L0,20" stroke="#fff" stroke-width="4"/>' +
      '<path d="M0,0 L30,20 M30,0 L0,20" stroke="#c8102e" stroke-width="1.4"/>' +
      '<path d="M15,0 V20 M0,10 H30" stroke="#fff" stroke-width="6"/>' +
      '<path d="M15,0 V20 M0,10 H30" stroke="#c8102e" stroke-width="3.4"/>',
  ),
  zh: svg(
    '<rect width="30" height="20" fill="#de2910"/>' +
      star(5, 5, 3, "#ffde00") +
      star(10, 2, 1, "#ffde00") +
      star(12, 4, 1, "#ffde00") +
      star(12, 7, 1, "#ffde00") +
      star(10, 9, 1, "#ffde00"),
  ),
  hi: svg(
    stripes(["#ff9933", "#ffffff", "#138808"]) +
      '<circle cx="15" cy="10" r="2.6" fill="none" stroke="#000080" stroke-width="0.7"/>' +
      '<circle cx="15" cy="10" r="0.6" fill="#000080"/>',
  ),
  es: svg(stripes(["#aa151b", "#f1bf00", "#aa151b"], [1, 2, 1])),
  fr: svg(vstripes(["#002395", "#ffffff", "#ed2939"])),
  ar: svg(
    '<rect width="30" height="20" fill="#006c35"/>' +
      '<rect x="8" y="6.5" width="14" height="2.4" rx="1" fill="#ffffff"/>' +
      '<rect x="9" y="12" width="12" height="1.2" rx="0.6" fill="#ffffff"/>',
  ),
  bn: svg('<rect width="30" height="20" fill="#006a4e"/><circle cx="13.5" cy="10" r="6" fill="#f42a41"/>'),
  pt: svg(
    '<rect width="30" height="20" fill="#009c3b"/>' +
      '<polygon points="15,2 28,10 15,18 2,10" fill="#ffdf00"/>' +
      '<circle cx="15" cy="10" r="4.6" fill="#002776"/>',
  ),
  ru: svg(stripes(["#ffffff", "#0039a6", "#d52b1e"])),
  ja: svg('<rect width="30" height="20" fill="#ffffff"/><circle cx="15" cy="10" r="6" fill="#bc002d"/>'),
  th: svg(stripes(["#a51931", "#f4f5f8", "#2d2a4a", "#f4f5f8", "#a51931"], [1, 1, 2, 1, 1])),
});

// ---- module state ----

let current = "en";
let table = {};

export function currentLanguage() {
  return current;
}

export function languageInfo(code = current) {
  return UI_LANGUAGES.find((l) => l.code === code) || UI_LANGUAGES[0];
}

/** The first of the browser's preferred languages that the page speaks, else "en". */
export function browserLanguage() {
  try {
    const nav = globalThis.navigator;
    const list = nav && Array.isArray(nav.languages) && nav.languages.length ? nav.languages : [nav && nav.language];
    for (const tag of list) {
      if (typeof tag !== "string") continue;
      const code = tag.toLowerCase().slice(0, 2);
      if (CODES.has(code)) return code;
    }
  } catch {
    // fall through to English
  }
  return "en";
}

/** The language chosen at start: the stored one when valid, else the browser's. */
export function chooseLanguage() {
  const stored = getSetting("lang", "");
  return typeof stored === "string" && CODES.has(stored) ? stored : browserLanguage();
}

/** Makes a language the one in force and loads its table; never rejects. */
export async function loadLanguage(code = current) {
  current = CODES.has(code) ? code : "en";
  table = {};
  const load = LOADERS[current];
  if (!load) return;
  const wanted = current;
  try {
    const mod = await load();
    const data = mod && "default" in mod ? mod.default : mod;
    if (current === wanted && data && typeof data === "object") table = data;
  } catch {
    // the page goes on in English
  }
}

/** Stores a new interface language and reloads the page to apply it. */
export function switchLanguage(code, reload = () => globalThis.location.reload()) {
  if (code === current) return;
  setSetting("lang", code);
  reload();
}

const PLACEHOLDER = /\{(\w+)\}/g;

/** Fills placeholders such as {name}; a name without a value stays as written. */
export function fillPlaceholders(text, values) {
  if (!values) return text;
  return text.replace(PLACEHOLDER, (whole, name) =>
    Object.prototype.hasOwnProperty.call(values, name) && values[name] !== undefined ? String(values[name]) : whole,
  );
}

export function translate(text, values) {
  let out = text;
  if (current !== "en" && Object.prototype.hasOwnProperty.call(table, text)) {
    const entry = table[text];
    if (typeof entry === "string" && entry !== "") out = entry;
  }
  return fillPlaceholders(String(out), values);
}

export function translatePlural(singular, plural, count, values = {}) {
  return translate(count === 1 ? singular : plural, { ...values, n: count });
}

/** Placeholder names of a text, sorted, for checking translations. */
export function placeholdersOf(text) {
  return [...String(text).matchAll(PLACEHOLDER)].map((m) => m[1]).sort();
}
