// The keyboard-driven menu bar overlay and the context menu.

import { makeElement } from './dom.js';
import { focusOn, openLayer } from './focus.js';
import { eventKey } from '../shell/keymap.js';

let menuOpen = false;

/** True while the menu bar or a context menu is open. */
export function isMenuOpen() {
  return menuOpen;
}

function keysText(keys) {
  if (Array.isArray(keys)) return keys.join(', ');
  return keys ? String(keys) : '';
}

function itemRow(item, cls) {
  return makeElement(
    'div',
    { cls, attrs: { role: 'menuitem' } },
    makeElement('span', { cls: 'mi-title', text: item.title ?? '' }),
    makeElement('span', { cls: 'mi-keys', text: keysText(item.keys) }),
  );
}

/**
 * Where a context menu goes: at the pointer, pulled back so it stays 4 px
 * inside the window. Unmeasured sizes count as 240 by 200 for the menu and
 * 1024 by 768 for the window.
 */
export function placeMenu(x, y, menuW, menuH, winW, winH) {
  const w = menuW || 240;
  const h = menuH || 200;
  const ww = winW || 1024;
  const wh = winH || 768;
  return {
    left: Math.max(4, Math.min(x, ww - w - 4)),
    top: Math.max(4, Math.min(y, wh - h - 4)),
  };
}

/** Opens the menu bar over ".topmenu"; resolves with the chosen item or null. */
export function openMenuBar(menus, start = 0) {
  const list = menus || [];
  const topmenu = document.querySelector('.topmenu');
  menuOpen = true;
  if (topmenu) topmenu.style.visibility = 'hidden';

  let current = Math.max(0, Math.min(Number(start) || 0, list.length - 1));
  let item = 0;
  let resolve;
  const promise = new Promise((r) => {
    resolve = r;
  });

  const bar = makeElement('div', { cls: 'menu-bar' });
  const drop = makeElement('div', { cls: 'menu-drop', attrs: { role: 'menu' } });
  const overlay = makeElement('div', { cls: 'menu-overlay', attrs: { tabindex: '-1' } }, bar, drop);
  const anchor = topmenu ? topmenu.getBoundingClientRect() : { left: 0, top: 0, width: 0, height: 0, bottom: 0 };
  Object.assign(bar.style, {
    position: 'fixed',
    left: `${anchor.left}px`,
    top: `${anchor.top}px`,
    width: `${anchor.width}px`,
    height: `${anchor.height}px`,
  });

  const names = list.map((menu, i) => {
    const el = makeElement('div', { cls: 'menu-name', text: menu.name ?? '' });
    el.addEventListener('mousedown', (e) => {
      e.preventDefault();
      current = i;
      item = 0;
      draw();
    });
    return el;
  });
  bar.append(...names);

  function items() {
    return (list[current] && list[current].items) || [];
  }

  function draw() {
    names.forEach((el, i) => {
      el.className = i === current ? 'menu-name on' : 'menu-name';
    });
    const rows = items().map((it, i) => {
      const row = itemRow(it, i === item ? 'menu-item on' : 'menu-item');
      row.addEventListener('mousemove', () => {
        if (item !== i) {
          item = i;
          draw();
        }
      });
      row.addEventListener('mousedown', (e) => {
        e.preventDefault();
        close(it);
      });
      return row;
    });
    drop.replaceChildren(...rows);
    const name = names[current];
    const left = name ? name.getBoundingClientRect().left : anchor.left;
    // A menu longer than the room below the bar scrolls inside itself.
    const top = anchor.bottom + 6;
    Object.assign(drop.style, {
      position: 'fixed',
      left: `${Math.max(8, left)}px`,
      top: `${top}px`,
      maxHeight: `${Math.max(80, window.innerHeight - top - 8)}px`,
      overflowY: 'auto',
    });
    const hot = rows[item];
    if (hot && typeof hot.scrollIntoView === 'function') hot.scrollIntoView({ block: 'nearest' });
  }

  let done = false;
  function close(choice) {
    if (done) return;
    done = true;
    menuOpen = false;
    if (topmenu) topmenu.style.visibility = '';
    overlay.remove();
    layer.close();
    resolve(choice ?? null);
  }

  overlay.addEventListener('mousedown', (e) => {
    if (!bar.contains(e.target) && !drop.contains(e.target)) {
      e.preventDefault();
      close(null);
    }
  });

  overlay.addEventListener('keydown', (e) => {
    e.stopPropagation();
    const count = items().length;
    const menuCount = list.length;
    const toMenu = (step) => {
      if (!menuCount) return;
      current = (current + step + menuCount) % menuCount;
      item = 0;
    };
    switch (eventKey(e)) {
      case 'ArrowDown':
        if (count) item = (item + 1) % count;
        break;
      case 'ArrowUp':
        if (count) item = (item - 1 + count) % count;
        break;
      case 'ArrowRight':
        toMenu(1);
        break;
      case 'ArrowLeft':
        toMenu(-1);
        break;
      case 'Home':
        item = 0;
        break;
      case 'End':
        item = Math.max(0, count - 1);
        break;
      case 'Tab':
        toMenu(e.shiftKey ? -1 : 1);
        break;
      case 'Enter':
        e.preventDefault();
        if (count) close(items()[item]);
        return;
      case 'Escape':
      case 'F9':
      case 'F10':
        e.preventDefault();
        close(null);
        return;
      default:
        if (/^F\d{1,2}$/.test(e.key)) e.preventDefault();
        return;
    }
    e.preventDefault();
    draw();
  });

  const layer = openLayer(overlay);
  document.body.append(overlay);
  draw();
  focusOn(overlay);
  return promise;
}

/** Opens a context menu at x, y; the chosen item's run is called after it closes. */
export function showContextMenu(items, x, y) {
  const list = items || [];
  menuOpen = true;
  const menu = makeElement('div', { cls: 'menu-drop ctx-menu', attrs: { role: 'menu', tabindex: '-1' } });
  const overlay = makeElement('div', { cls: 'menu-overlay ctx-overlay' }, menu);
  let hot = -1;
  const rows = [];

  list.forEach((it, i) => {
    if (it.sep) menu.append(makeElement('div', { cls: 'ctx-sep', attrs: { role: 'separator' } }));
    const row = itemRow(it, it.disabled ? 'menu-item disabled' : 'menu-item');
    if (it.disabled) row.setAttribute('aria-disabled', 'true');
    row.addEventListener('mousemove', () => {
      if (!it.disabled && hot !== i) setHot(i);
    });
    row.addEventListener('click', (e) => {
      e.stopPropagation();
      if (!it.disabled) close(it);
    });
    rows.push(row);
    menu.append(row);
  });

  function setHot(i) {
    hot = i;
    rows.forEach((row, j) => row.classList.toggle('on', j === hot));
  }

  let resolve;
  const promise = new Promise((r) => {
    resolve = r;
  });
  let done = false;
  function close(choice) {
    if (done) return;
    done = true;
    menuOpen = false;
    overlay.remove();
    layer.close();
    if (choice && typeof choice.run === 'function') {
      try {
        choice.run();
      } catch (err) {
        queueMicrotask(() => {
          throw err;
        });
      }
    }
    resolve();
  }

  const outside = (e) => {
    if (!menu.contains(e.target)) {
      e.preventDefault();
      close(null);
    }
  };
  overlay.addEventListener('mousedown', outside);
  overlay.addEventListener('contextmenu', (e) => {
    e.preventDefault();
    if (!menu.contains(e.target)) close(null);
  });

  const step = (dir) => {
    const n = list.length;
    for (let k = 1; k <= n; k++) {
      const i = ((((hot < 0 ? (dir > 0 ? -1 : 0) : hot) + dir * k) % n) + n) % n;
      if (!list[i].disabled) return setHot(i);
    }
  };
  menu.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      e.stopPropagation();
      step(e.key === 'ArrowDown' ? 1 : -1);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      e.stopPropagation();
      if (hot >= 0 && !list[hot].disabled) close(list[hot]);
    } else if (e.key === 'Escape' || eventKey(e) === 'Tab') {
      e.preventDefault();
      e.stopPropagation();
      close(null);
    }
  });

  const layer = openLayer(menu);
  document.body.append(overlay);
  menu.style.position = 'fixed';
  const place = placeMenu(x, y, menu.offsetWidth, menu.offsetHeight, window.innerWidth, window.innerHeight);
  menu.style.left = `${place.left}px`;
  menu.style.top = `${place.top}px`;
  focusOn(menu);
  return promise;
}
