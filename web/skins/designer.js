// The skin designer dialog: twelve colours and a radius, with the whole page as the
// live preview. Loaded on demand; its one export is openSkinDesigner.
import { translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog, showAlert } from '../shell/dialogs.js';
import {
  allSkins,
  applySkin,
  addCustomSkin,
  isHexColour,
  normalizeHex,
  contrastRatio,
  skinProblems,
  uniqueSkinId,
  skinFromDesign,
  designFromSkin,
} from './engine.js';
import { DESIGN_TOKENS, designDefaults, switchDesignMode } from './design.js';

const TOKEN_LABELS = {
  comment: () => translate('Comment'),
  string: () => translate('String'),
  number: () => translate('Number'),
  keyword: () => translate('Keyword'),
  type: () => translate('Type'),
  constant: () => translate('Constant'),
  func: () => translate('Function'),
  property: () => translate('Property'),
};

// The message of the save refusal: one sentence per kind of problem, in the order first met.
export function problemSentences(codes) {
  const out = [];
  for (const code of codes) {
    const text =
      code === 'name'
        ? translate('It needs a name.')
        : code === 'contrast'
          ? translate('The text is too close in colour to the background.')
          : code === 'radius'
            ? translate('The corner radius must be between 0 and 24 px.')
            : code.startsWith('token:')
              ? translate('The colour of one of the syntax colours is not valid.')
              : translate('One of the colours is not a valid colour value.');
    if (!out.includes(text)) out.push(text);
  }
  return out.join(' ');
}

function problemLine(model) {
  const codes = skinProblems(model).filter((c) => c !== 'name');
  if (codes.includes('contrast')) {
    const ratio = isHexColour(model.fg) && isHexColour(model.bg) ? contrastRatio(model.fg, model.bg).toFixed(1) : '';
    return translate('The text would be hard to read on this background (contrast {ratio}:1).', { ratio });
  }
  return codes.length ? translate('Some colours are not valid.') : '';
}

function row(label, ...controls) {
  return makeElement('div', { cls: 'sd-row' }, makeElement('span', { cls: 'sd-label', text: label }), ...controls);
}

// A colour input and its hex text; `store` gets each accepted value.
function colourPair(value, store) {
  const colour = makeElement('input', { cls: 'sd-color', attrs: { type: 'color', 'aria-label': translate('Colour') } });
  const hex = makeElement('input', { cls: 'input sd-hex', attrs: { type: 'text', maxlength: 7, spellcheck: 'false', autocomplete: 'off' } });
  colour.value = normalizeHex(value);
  hex.value = normalizeHex(value);
  colour.addEventListener('input', () => {
    hex.value = colour.value;
    store(colour.value);
  });
  hex.addEventListener('change', () => {
    if (isHexColour(hex.value)) {
      colour.value = normalizeHex(hex.value);
      store(hex.value.trim());
    } else {
      hex.value = colour.value;
    }
  });
  return makeElement('span', { cls: 'sd-pair' }, colour, hex);
}

function sampleCard(skin, name) {
  const v = skin.vars;
  const pick = (...names) => {
    const fallback = names.pop();
    for (const n of names) if (typeof v[n] === 'string' && v[n]) return v[n];
    return fallback;
  };
  const span = (text, colour) => {
    const s = makeElement('span', { text });
    if (colour) s.style.color = colour;
    return s;
  };
  const c = {
    comment: pick('tok-comment', '#888'),
    keyword: pick('tok-keyword', '#88f'),
    func: pick('tok-function', '#8f8'),
    text: pick('fg', '#fff'),
    prop: pick('tok-property', '#ccf'),
    num: pick('tok-number', '#ff8'),
    str: pick('tok-string', '#fc8'),
    type: pick('tok-type', '#c9f'),
  };
  const title = makeElement('span', { cls: 'sd-mock-name', text: name || translate('My skin') });
  const dot = (colour) => {
    const d = makeElement('span', { cls: 'sd-mock-dot' });
    d.style.background = colour;
    return d;
  };
  const bar = makeElement(
    'div',
    { cls: 'sd-mock-bar' },
    title,
    makeElement('span', { cls: 'sd-mock-btns' }, dot(pick('accent', '#39f')), dot(pick('ok', '#3c9')), dot(pick('danger', '#f66'))),
  );
  bar.style.background = pick('header', 'rgba(0,0,0,.3)');
  bar.style.color = pick('fg-dim', '#999');
  const line = (...parts) => makeElement('div', { cls: 'sd-mock-line' }, ...parts);
  const ed = makeElement(
    'div',
    { cls: 'sd-mock-ed' },
    line(span('// a comment', c.comment)),
    line(span('function', c.keyword), span(' ', c.text), span('greet', c.func), span('(', c.text), span('name', c.prop), span(') {', c.text)),
    line(span('  ', c.text), span('const', c.keyword), span(' n = ', c.text), span('42', c.num)),
    line(span('  return ', c.text), span('"hi"', c.str)),
    line(span('}', c.text)),
    line(span('class', c.keyword), span(' ', c.text), span('Shape', c.type), span(' {}', c.text)),
  );
  Object.assign(ed.style, {
    background: pick('panel-bg', 'panel', '#111'),
    color: pick('fg', '#fff'),
    borderRadius: pick('radius-sm', '6px'),
    fontFamily: 'monospace',
    fontSize: '12px',
    lineHeight: '1.75',
  });
  const status = makeElement('div', { cls: 'sd-mock-status', text: translate('Ln 4, Col 12 · 42 lines · 512 chars · 87 words') });
  status.style.background = pick('status', 'rgba(0,0,0,.3)');
  status.style.color = pick('fg-dim', '#999');
  const card = makeElement('div', { cls: 'sd-mock' }, bar, ed, status);
  card.style.background = pick('app-bg', 'bg', '#000');
  card.style.borderRadius = pick('radius', '10px');
  return { card, title };
}

/**
 * Opens the designer. context: {before: the skin in force, apply(id)}. Resolves with
 * the saved custom skin, or null when the dialog ended any other way.
 */
export async function openSkinDesigner(context, base = null, customise = false) {
  let model;
  if (base) {
    model = designFromSkin(base);
    model.name = customise ? '' : String(base.name ?? '');
  } else {
    model = { ...designDefaults(!!context.before?.dark), name: '' };
  }

  const palette = makeElement('div', { cls: 'sd-palette' });
  const preview = makeElement('div', { cls: 'sd-preview' });
  const problem = makeElement('div', { cls: 'sd-problem muted', attrs: { 'aria-live': 'polite' } });
  let titleEl = null;

  const refresh = () => {
    applySkin(skinFromDesign(model, 'designer-preview'));
    problem.textContent = problemLine(model);
  };

  function buildPalette() {
    const nameInput = makeElement('input', {
      cls: 'input sd-name',
      attrs: { type: 'text', maxlength: 60, placeholder: translate('My skin'), spellcheck: 'false', autocomplete: 'off' },
    });
    nameInput.value = model.name;
    nameInput.addEventListener('input', () => {
      model.name = nameInput.value;
      if (titleEl) titleEl.textContent = nameInput.value || translate('My skin');
      refresh();
    });
    const seg = makeElement('div', { cls: 'sd-seg', attrs: { role: 'radiogroup', 'aria-label': translate('Bright or dark') } });
    for (const [dark, label] of [
      [true, translate('Dark')],
      [false, translate('Bright')],
    ]) {
      const on = model.dark === dark;
      const b = makeElement('button', {
        cls: 'btn sd-seg-btn' + (on ? ' on' : ''),
        text: label,
        attrs: { type: 'button', role: 'radio', 'aria-checked': on ? 'true' : 'false', 'data-dark': dark ? '1' : '0' },
      });
      b.addEventListener('click', () => {
        if (model.dark === dark) return;
        model = switchDesignMode(model, dark);
        buildPalette();
        refresh();
      });
      seg.append(b);
    }
    const pair = (key) =>
      colourPair(model[key], (v) => {
        model[key] = v;
        refresh();
      });
    const tokenRows = DESIGN_TOKENS.map((k) =>
      row(
        TOKEN_LABELS[k](),
        colourPair(model.tokens[k], (v) => {
          model.tokens[k] = v;
          refresh();
        }),
      ),
    );
    const range = makeElement('input', { cls: 'input sd-range', attrs: { type: 'range', min: 0, max: 24, step: 1, 'aria-label': translate('Corner radius') } });
    range.value = String(model.radius);
    const rangeV = makeElement('span', { cls: 'muted sd-range-v', text: model.radius + ' px' });
    range.addEventListener('input', () => {
      model.radius = Number(range.value);
      rangeV.textContent = range.value + ' px';
      refresh();
    });
    palette.replaceChildren(
      makeElement('div', { cls: 'sd-group' }, row(translate('Name'), nameInput), row(translate('Bright or dark'), seg)),
      makeElement(
        'div',
        { cls: 'sd-group' },
        row(translate('Background'), pair('bg')),
        row(translate('Panel'), pair('panel')),
        row(translate('Text'), pair('fg')),
        row(translate('Accent'), pair('accent')),
      ),
      makeElement('div', { cls: 'sd-group' }, makeElement('div', { cls: 'sd-group-t', text: translate('Syntax colours') }), ...tokenRows),
      makeElement('div', { cls: 'sd-group' }, row(translate('Corner radius'), range, rangeV)),
    );
    const sample = sampleCard(skinFromDesign(model, 'designer-preview'), model.name);
    titleEl = sample.title;
    preview.replaceChildren(sample.card);
  }

  buildPalette();
  refresh();
  const body = makeElement('div', { cls: 'sd-wrap' }, palette, preview, problem);
  const answer = await showDialog(translate('Skin designer'), body, {
    cls: 'wide sd-dlg',
    buttons: [
      { label: translate('Save this skin'), value: 'save', primary: true },
      { label: translate('Cancel'), value: null },
    ],
  });

  if (answer === 'save') {
    const codes = skinProblems(model);
    if (codes.length) {
      await showAlert(translate('This skin cannot be saved'), problemSentences(codes), translate('OK'));
      return openSkinDesigner(context, skinFromDesign(model, 'designer-retry'), false);
    }
    const id = uniqueSkinId(
      model.name,
      allSkins().map((s) => s.id),
    );
    return addCustomSkin(skinFromDesign(model, id));
  }
  context.apply(context.before.id);
  return null;
}
