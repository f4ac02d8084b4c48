// What a feature object's sources do with their context, read from acorn's
// tree: which features they reach through it, and every write into another
// feature's object, by any form. The context reaches a name by every route
// a reference can take: `ctx.saving`, `this.#ctx`, an alias (`const c =
// ctx`, `const s = ctx.saving`), destructuring (`const { saving } = ctx`),
// brackets (`ctx['saving']`), a field it is kept in (`this.#kept = ctx`), a
// box (`{ ctx }`), a parameter of a function of the same sources it is
// handed to (also across their imports), and a module variable set from
// any of these. A write is an assignment of any operator, `++`/`--`,
// `delete`, a destructuring target, or `Object.assign`/`defineProperty`/
// `setPrototypeOf`/`Reflect.set` on such an object. Writes into what an
// object hands out (a document record, a pane) are the records' business
// and are not counted.
import { readFileSync, existsSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import * as acorn from 'acorn';

// The levels a value can have: the context itself, a feature's object,
// or a box (an object or array literal that holds one of them).
const CTX = 'ctx';
const FEATURE = 'feature';
const BOX = 'box';

const WRITERS = new Set([
  'Object.assign',
  'Object.defineProperty',
  'Object.defineProperties',
  'Object.setPrototypeOf',
  'Reflect.set',
  'Reflect.defineProperty',
  'Reflect.deleteProperty',
]);

function* nodes(node, parent = null) {
  if (!node || typeof node.type !== 'string') return;
  yield [node, parent];
  for (const [key, value] of Object.entries(node)) {
    if (key === 'loc') continue;
    if (Array.isArray(value)) for (const item of value) yield* nodes(item, node);
    else if (value && typeof value === 'object') yield* nodes(value, node);
  }
}

const staticName = (member) => {
  if (!member.computed) return member.property.type === 'PrivateIdentifier' ? `#${member.property.name}` : member.property.name;
  return member.property.type === 'Literal' ? String(member.property.value) : null;
};

/**
 * Reads one feature's sources (its file first, then the modules of its own
 * it imports, as paths) and answers {reached: Map(feature -> first place),
 * writes: [place + text], computed: [places of ctx[expr]], controller:
 * [places that name the page's controller]}.
 */
export function reachesOf(paths, featureNames, root) {
  const files = paths.map((path) => ({
    path,
    tree: acorn.parse(readFileSync(path, 'utf8'), { ecmaVersion: 'latest', sourceType: 'module', locations: true }),
  }));
  const where = (file, node) => `${relative(root, file.path)}:${node.loc.start.line}`;
  // Names that hold a level, per file ('#name' for a private field, 'this.name' for a public one).
  const taint = new Map(files.map((f) => [f.path, new Map()]));
  // The functions of each file by name (declarations, consts, class methods, classes' constructors) and their exports.
  const functions = new Map(files.map((f) => [f.path, new Map()]));
  const exported = new Map(files.map((f) => [f.path, new Map()]));
  const imported = new Map(files.map((f) => [f.path, new Map()]));
  for (const file of files) {
    const fns = functions.get(file.path);
    const add = (name, fn) => {
      if (!fns.has(name)) fns.set(name, []);
      fns.get(name).push(fn);
    };
    for (const [node] of nodes(file.tree)) {
      if (node.type === 'FunctionDeclaration' && node.id) add(node.id.name, node);
      if (node.type === 'VariableDeclarator' && node.id.type === 'Identifier' && /Function/.test(node.init?.type ?? '')) add(node.id.name, node.init);
      if (node.type === 'ClassDeclaration' && node.id) {
        const ctor = node.body.body.find((m) => m.kind === 'constructor');
        if (ctor) add(node.id.name, ctor.value);
      }
      if (node.type === 'MethodDefinition' && node.key.type === 'Identifier') add(node.key.name, node.value);
      if (node.type === 'Property' && !node.computed && node.key.type === 'Identifier' && /Function/.test(node.value.type)) add(node.key.name, node.value);
      if (node.type === 'ExportNamedDeclaration' && node.declaration) {
        const decl = node.declaration;
        if (decl.id) exported.get(file.path).set(decl.id.name, decl.id.name);
        for (const d of decl.declarations ?? []) if (d.id.type === 'Identifier') exported.get(file.path).set(d.id.name, d.id.name);
      }
      if (node.type === 'ImportDeclaration') {
        const from = join(dirname(file.path), node.source.value);
        if (!paths.includes(from)) continue;
        for (const spec of node.specifiers)
          if (spec.type === 'ImportSpecifier') imported.get(file.path).set(spec.local.name, { from, name: spec.imported.name });
      }
    }
  }

  const levelOf = (file, node) => {
    const names = taint.get(file.path);
    switch (node?.type) {
      case 'Identifier':
        return names.get(node.name) ?? null;
      case 'MemberExpression': {
        const name = staticName(node);
        if (node.object.type === 'ThisExpression') return name ? (names.get(name.startsWith('#') ? name : `this.${name}`) ?? null) : null;
        const base = levelOf(file, node.object);
        if (base === CTX) return name === null || featureNames.has(name) ? FEATURE : null;
        if (base === BOX) return CTX; // what a box holds may be the context itself
        return null;
      }
      case 'ChainExpression':
        return levelOf(file, node.expression);
      case 'ConditionalExpression':
        return levelOf(file, node.consequent) ?? levelOf(file, node.alternate);
      case 'LogicalExpression':
        return levelOf(file, node.left) ?? levelOf(file, node.right);
      case 'AssignmentExpression':
        return levelOf(file, node.right);
      case 'SequenceExpression':
        return levelOf(file, node.expressions.at(-1));
      case 'ObjectExpression':
        return node.properties.some((p) => levelOf(file, p.type === 'SpreadElement' ? p.argument : p.value)) ? BOX : null;
      case 'ArrayExpression':
        return node.elements.some((e) => e && levelOf(file, e.type === 'SpreadElement' ? e.argument : e)) ? BOX : null;
      default:
        return null;
    }
  };

  let changed = true;
  const mark = (file, key, level) => {
    if (!level) return;
    const names = taint.get(file.path);
    const rank = { [BOX]: 1, [FEATURE]: 2, [CTX]: 3 };
    if ((rank[names.get(key)] ?? 0) >= rank[level]) return;
    names.set(key, level);
    changed = true;
  };
  // A pattern bound to a value of `level`: each name it binds gets the level of its part.
  const bind = (file, pattern, level) => {
    if (!pattern || !level) return;
    switch (pattern.type) {
      case 'Identifier':
        return mark(file, pattern.name, level);
      case 'AssignmentPattern':
        return bind(file, pattern.left, level);
      case 'RestElement':
        return bind(file, pattern.argument, level === CTX ? CTX : level);
      case 'ObjectPattern':
        for (const prop of pattern.properties) {
          if (prop.type === 'RestElement') bind(file, prop.argument, level);
          else {
            const key = prop.computed ? (prop.key.type === 'Literal' ? String(prop.key.value) : null) : (prop.key.name ?? String(prop.key.value));
            const part = level === CTX ? (key === null || featureNames.has(key) ? FEATURE : null) : level === BOX ? CTX : null;
            bind(file, prop.value, part);
          }
        }
        return;
      case 'ArrayPattern':
        for (const el of pattern.elements) bind(file, el, level === BOX ? CTX : null);
        return;
      case 'MemberExpression':
        if (pattern.object.type === 'ThisExpression') {
          const name = staticName(pattern);
          if (name) mark(file, name.startsWith('#') ? name : `this.${name}`, level);
        }
        return;
      default:
    }
  };
  // The functions a call goes to: of the same file, or imported from another of these sources.
  const targetsOf = (file, callee) => {
    let name = null;
    if (callee.type === 'Identifier') name = callee.name;
    else if (callee.type === 'MemberExpression' && !callee.computed && callee.object.type === 'ThisExpression') name = callee.property.name;
    if (!name) return [];
    const own = (functions.get(file.path).get(name) ?? []).map((fn) => ({ file, fn }));
    const from = imported.get(file.path).get(name);
    if (!from) return own;
    const other = files.find((f) => f.path === from.from);
    return [...own, ...(functions.get(other.path).get(from.name) ?? []).map((fn) => ({ file: other, fn }))];
  };

  // The context arrives as the parameter of `create` and of the constructor it makes.
  for (const file of files.slice(0, 1)) {
    for (const [node] of nodes(file.tree)) {
      if (node.type === 'Property' && !node.computed && node.key.name === 'create' && /Function/.test(node.value.type)) bind(file, node.value.params[0], CTX);
    }
  }
  while (changed) {
    changed = false;
    for (const file of files) {
      for (const [node] of nodes(file.tree)) {
        if (node.type === 'VariableDeclarator' && node.init) bind(file, node.id, levelOf(file, node.init));
        else if (node.type === 'AssignmentExpression' && node.operator === '=') bind(file, node.left, levelOf(file, node.right));
        else if (node.type === 'CallExpression' || node.type === 'NewExpression') {
          for (const { file: at, fn } of targetsOf(file, node.callee)) {
            node.arguments.forEach((arg, i) => bind(at, fn.params[i], levelOf(file, arg.type === 'SpreadElement' ? arg.argument : arg)));
          }
        } else if (
          node.type === 'Property' &&
          /Function/.test(node.value?.type ?? '') &&
          ['commands', 'settings', 'listeners', 'start', 'when', 'userCommands'].includes(node.key?.name)
        ) {
          // A record's data gets the feature's own object: no level.
        }
      }
    }
  }

  const reached = new Map();
  const writes = [];
  const computed = [];
  const controller = [];
  const note = (file, node, name) => {
    if (!reached.has(name)) reached.set(name, where(file, node));
  };
  for (const file of files) {
    for (const [node] of nodes(file.tree)) {
      if (node.type === 'MemberExpression' && levelOf(file, node.object) === CTX) {
        const name = staticName(node);
        if (name === null) computed.push(where(file, node));
        else if (featureNames.has(name)) note(file, node, name);
      }
      if ((node.type === 'VariableDeclarator' || node.type === 'AssignmentExpression') && node.id?.type !== 'Identifier') {
        const pattern = node.id ?? node.left;
        const value = node.init ?? node.right;
        if (pattern?.type === 'ObjectPattern' && levelOf(file, value) === CTX) {
          for (const prop of pattern.properties) {
            if (prop.type === 'RestElement') continue;
            const key = prop.computed ? (prop.key.type === 'Literal' ? String(prop.key.value) : null) : (prop.key.name ?? String(prop.key.value));
            if (key === null) computed.push(where(file, prop));
            else if (featureNames.has(key)) note(file, prop, key);
          }
        }
      }
      const intoFeature = (target) => {
        if (target?.type === 'ChainExpression') target = target.expression;
        if (target?.type !== 'MemberExpression') return false;
        const level = levelOf(file, target.object);
        return level === FEATURE || level === CTX;
      };
      const wrote = (target, how) => writes.push(`${where(file, target)} ${how} ${readFileSync(file.path, 'utf8').slice(target.start, target.end)}`);
      const targets = (pattern) => {
        if (!pattern) return [];
        if (pattern.type === 'MemberExpression') return [pattern];
        if (pattern.type === 'ObjectPattern') return pattern.properties.flatMap((p) => targets(p.type === 'RestElement' ? p.argument : p.value));
        if (pattern.type === 'ArrayPattern') return pattern.elements.flatMap((e) => targets(e));
        if (pattern.type === 'AssignmentPattern') return targets(pattern.left);
        if (pattern.type === 'RestElement') return targets(pattern.argument);
        return [];
      };
      if (node.type === 'AssignmentExpression') for (const t of targets(node.left)) if (intoFeature(t)) wrote(t, 'writes');
      if (node.type === 'UpdateExpression' && intoFeature(node.argument)) wrote(node.argument, 'writes');
      if (node.type === 'UnaryExpression' && node.operator === 'delete' && intoFeature(node.argument)) wrote(node.argument, 'deletes');
      if (node.type === 'ForOfStatement' || node.type === 'ForInStatement') for (const t of targets(node.left)) if (intoFeature(t)) wrote(t, 'writes');
      if (node.type === 'CallExpression' && node.callee.type === 'MemberExpression' && !node.callee.computed && node.callee.object.type === 'Identifier') {
        const name = `${node.callee.object.name}.${node.callee.property.name}`;
        const first = node.arguments[0];
        if (WRITERS.has(name) && first && (levelOf(file, first) === FEATURE || levelOf(file, first) === CTX)) wrote(first, `hands to ${name}`);
      }
      // The page's controller itself: its module, or the global the page keeps it in.
      if (node.type === 'ImportDeclaration' && /(^|\/)shell\/app\.js$/.test(join(dirname(file.path), node.source.value))) controller.push(where(file, node));
      if (
        node.type === 'MemberExpression' &&
        !node.computed &&
        node.property.name === 'app' &&
        node.object.type === 'Identifier' &&
        ['window', 'globalThis', 'self'].includes(node.object.name)
      ) {
        controller.push(where(file, node));
      }
    }
  }
  return { reached, writes, computed, controller };
}

/** The modules a feature's file imports that are no feature of their own, followed down. */
export function helpersOf(file, featureFiles, stop, seen = new Set()) {
  for (const m of readFileSync(file, 'utf8').matchAll(/from '(\.[^']+)'/g)) {
    const path = join(dirname(file), m[1]);
    if (seen.has(path) || featureFiles.has(path) || !existsSync(path) || stop.has(path)) continue;
    seen.add(path);
    helpersOf(path, featureFiles, stop, seen);
  }
  return seen;
}
