// Language table and detection.
import test from 'node:test';
import assert from 'node:assert/strict';
import {
  languageTable,
  languageById,
  languageByExtension,
  detectLanguage,
  languageMenu,
  languageIds,
  lineCommentFor,
  firstLineOf,
  isLanguageId,
} from '../../web/editor/languages.js';

const detect = (name, text = '') => detectLanguage(name, text).id;

test('the table has the 41 rows in menu order with unique ids', () => {
  assert.equal(languageTable.length, 41);
  assert.deepEqual(languageIds, [
    'plaintext',
    'log',
    'markdown',
    'rust',
    'javascript',
    'typescript',
    'jsx',
    'tsx',
    'json',
    'jsonc',
    'html',
    'xml',
    'css',
    'scss',
    'less',
    'python',
    'c',
    'cpp',
    'csharp',
    'java',
    'kotlin',
    'go',
    'php',
    'ruby',
    'swift',
    'sql',
    'shell',
    'powershell',
    'lua',
    'dart',
    'perl',
    'r',
    'yaml',
    'toml',
    'ini',
    'env',
    'csv',
    'diff',
    'batch',
    'dockerfile',
    'makefile',
  ]);
  assert.equal(new Set(languageIds).size, 41);
  assert.equal(languageMenu(), languageTable);
  for (const l of languageTable) {
    assert.equal(typeof l.name, 'string');
    assert.ok(l.name.length > 0);
    for (const e of l.extensions) assert.equal(e, e.toLowerCase(), `${l.id} extension ${e}`);
    assert.ok(!l.extensions.some((e) => e.startsWith('.')));
  }
});

test('names, extensions and comment markers of some rows', () => {
  assert.equal(languageById('plaintext').name, 'Plain text');
  assert.equal(languageById('cpp').name, 'C++');
  assert.equal(languageById('csharp').name, 'C#');
  assert.equal(languageById('ini').name, 'INI / config');
  assert.equal(languageById('diff').name, 'Diff / patch');
  assert.deepEqual([...languageById('xml').extensions], ['xml', 'svg', 'xsl', 'xslt', 'xsd', 'plist', 'rss', 'atom', 'xaml', 'csproj', 'resx']);
  assert.deepEqual([...languageById('dockerfile').extensions], []);
  assert.equal(lineCommentFor('sql'), '--');
  assert.equal(lineCommentFor('lua'), '--');
  assert.equal(lineCommentFor('ini'), ';');
  assert.equal(lineCommentFor('python'), '#');
  assert.equal(lineCommentFor('rust'), '//');
  assert.equal(lineCommentFor('css'), '');
  assert.equal(lineCommentFor('batch'), '');
  assert.equal(lineCommentFor('html'), '');
});

test('languageById falls back to plaintext', () => {
  assert.equal(languageById('no-such-language').id, 'plaintext');
  assert.equal(languageById(undefined).id, 'plaintext');
  assert.equal(languageById('go').id, 'go');
  assert.equal(isLanguageId('go'), true);
  assert.equal(isLanguageId('golang'), false);
});

test('languageByExtension compares in lower case', () => {
  assert.equal(languageByExtension('HTM').id, 'html');
  assert.equal(languageByExtension('rs').id, 'rust');
  assert.equal(languageByExtension('Tsx').id, 'tsx');
  assert.equal(languageByExtension('nope'), null);
  assert.equal(languageByExtension(''), null);
});

test('Makefile, GNUmakefile and CMakeLists.txt detect makefile', () => {
  assert.equal(detect('Makefile'), 'makefile');
  assert.equal(detect('GNUmakefile'), 'makefile');
  assert.equal(detect('CMakeLists.txt'), 'makefile');
  assert.equal(detect('makefile'), 'makefile');
});

test('Dockerfile and dockerfile.prod detect dockerfile', () => {
  assert.equal(detect('Dockerfile'), 'dockerfile');
  assert.equal(detect('dockerfile.prod'), 'dockerfile');
  assert.equal(detect('Dockerfile.dev'), 'dockerfile');
});

test('.env.local by its file name, config.env by its extension', () => {
  assert.equal(detect('.env.local'), 'env');
  assert.equal(detect('.env'), 'env');
  assert.equal(detect('config.env'), 'env');
  assert.equal(detect('.bashrc'), 'shell');
  assert.equal(detect('.editorconfig'), 'ini');
  assert.equal(detect('.gitconfig'), 'ini');
});

test('a dot at the start is no extension', () => {
  // ".bashrc" has no extension; ".js" neither, so it is plain text.
  assert.equal(detect('.js'), 'plaintext');
  assert.equal(detect('.hidden.py'), 'python');
});

test('shebang lines', () => {
  assert.equal(detect('run', '#!/usr/bin/env node\nconsole.log(1)'), 'javascript');
  assert.equal(detect('run', '#!/usr/bin/env nodejs'), 'javascript');
  assert.equal(detect('run', '#!/usr/bin/perl -w\n'), 'perl');
  assert.equal(detect('run', '#!/usr/bin/env python3\n'), 'python');
  assert.equal(detect('run', '#!/usr/bin/ruby\n'), 'ruby');
  assert.equal(detect('run', '#!/bin/bash\n'), 'shell');
  assert.equal(detect('run', '#!/usr/bin/tclsh\n'), 'shell');
  assert.equal(detect('run', '#!/usr/bin/awk -f\n'), 'shell');
  // A shebang decides before the first-line content rules.
  assert.equal(detect('run', '#!/bin/sh ERROR\n'), 'shell');
  // The name decides before the content.
  assert.equal(detect('run.py', '#!/usr/bin/env node\n'), 'python');
});

test('a first line with the word error detects log before other rules', () => {
  assert.equal(detect('output', 'Error: something failed'), 'log');
  assert.equal(detect('output', 'all went fine, no errors'), 'plaintext');
  assert.equal(detect('output', '<?php echo "warn"; ?>'), 'log');
  assert.equal(detect('output', '2024-01-01 12:00 [info] started'), 'log');
  assert.equal(detect('output', 'CRITICAL failure'), 'plaintext');
});

test('first-line content rules', () => {
  assert.equal(detect('page', '<!DOCTYPE html>\n<html>'), 'html');
  assert.equal(detect('page', '<!doctype HTML>'), 'html');
  assert.equal(detect('feed', '<?xml version="1.0"?>\r\n<rss/>'), 'xml');
  assert.equal(detect('index', '<?php\necho 1;'), 'php');
  assert.equal(detect('', '<?php'), 'php');
  assert.equal(detect(undefined, undefined), 'plaintext');
});

test('README with ordinary text is plaintext; page.HTM is html', () => {
  assert.equal(detect('README', 'Hello, this is a project.\nMore text.'), 'plaintext');
  assert.equal(detect('page.HTM', ''), 'html');
  assert.equal(detect('Main.JAVA', ''), 'java');
});

test('the first line ends at CR LF or LF', () => {
  assert.equal(firstLineOf('abc\r\ndef'), 'abc');
  assert.equal(firstLineOf('abc\ndef'), 'abc');
  assert.equal(firstLineOf('abc'), 'abc');
  assert.equal(firstLineOf(''), '');
});

test('a path is reduced to its file name', () => {
  assert.equal(detect('/home/u/src/Makefile'), 'makefile');
  assert.equal(detect('dir.d/file'), 'plaintext');
});

test('every extension detects its own row (first row wins)', () => {
  for (const lang of languageTable) {
    for (const ext of lang.extensions) {
      assert.equal(detect(`file.${ext}`), lang.id, ext);
      assert.equal(detect(`FILE.${ext.toUpperCase()}`), lang.id, ext);
    }
  }
});
