// The guide: the user manual rendered into a dialog with its contents beside
// it. Loaded the first time the guide opens.

import { currentLanguage, languageInfo, translate } from '../i18n/index.js';
import { makeElement } from '../ui/dom.js';
import { showDialog } from '../shell/dialogs.js';
import { renderGuideMarkdown } from './guide-markdown.js';
import { MANUALS } from './guide-manual.js';

/** The manual of a language, or the English one. */
export function guideSource(code) {
  return Object.hasOwn(MANUALS, code) ? { code, md: MANUALS[code] } : { code: 'en', md: MANUALS.en };
}

/** Opens the guide; `onLink` receives the web and mail addresses clicked. */
export function openGuide(onLink, code = currentLanguage()) {
  const source = guideSource(code);
  const { html, headings } = renderGuideMarkdown(source.md);
  const dir = languageInfo()?.rtl ? 'rtl' : 'ltr';
  // The manual is the program's own text, every piece of it escaped by the renderer.
  const article = makeElement('article', { cls: 'guide-content', html, attrs: { tabindex: '0', lang: source.code, dir } });
  const links = headings.filter((h) => h.level === 2).map((h) => makeElement('a', { text: h.text, attrs: { href: `#${h.id}`, 'data-id': h.id } }));
  const toc = makeElement(
    'nav',
    { cls: 'guide-toc', attrs: { 'aria-label': translate('Contents'), dir } },
    makeElement('div', { cls: 'guide-toc-title', text: translate('Contents') }),
    ...links,
  );
  if (links.length) links[0].classList.add('on');
  const root = makeElement('div', { cls: 'guide', attrs: { dir } }, toc, article);

  const scrollTo = (id) => {
    const target = [...article.querySelectorAll('[id]')].find((el) => el.id === id);
    if (!target) return;
    const top = target.getBoundingClientRect().top - article.getBoundingClientRect().top + article.scrollTop - 8;
    article.scrollTo({ top, behavior: 'smooth' });
  };
  root.addEventListener('click', (e) => {
    const link = e.target instanceof Element ? e.target.closest('a') : null;
    if (!link) return;
    e.preventDefault();
    const href = link.getAttribute('href') ?? '';
    if (href.startsWith('#')) scrollTo(href.slice(1));
    else if (/^(https?:|mailto:)/i.test(href)) onLink(href);
  });
  // The last level-2 heading within 40 px below the article's top is the one shown.
  article.addEventListener('scroll', () => {
    const top = article.getBoundingClientRect().top;
    let current = links[0] ?? null;
    for (const link of links) {
      const heading = [...article.querySelectorAll('h2')].find((h) => h.id === link.dataset.id);
      if (heading && heading.getBoundingClientRect().top - top <= 40) current = link;
    }
    for (const link of links) link.classList.toggle('on', link === current);
  });
  article.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
    }
  });
  return showDialog(translate('Documentation'), root, {
    cls: 'guide-dlg',
    buttons: [{ label: translate('Close'), value: null, primary: true }],
    focus: () => article,
  }).then(() => undefined);
}
