#!/usr/bin/python3
# A small language server for the window tests, put on the program's PATH
# under a real server's name. It keeps the open documents (whole or
# incremental changes), and for a word under a position it answers:
#   diagnostics  an error on every "missing" ("undefined name 'missing'")
#   completion   the words of every open document that start with the prefix
#   hover        "def NAME()" in a code fence
#   definition   the line "def NAME" in an open document or a file of the root
#   rename       every whole-word occurrence in open documents and root files
# Each message it receives is logged as "method uri" to $FAKE_LSP_LOG.
# A document text holding "QUIT_SERVER" makes it exit at once; a
# "torvane/hold" request is never answered.
import json
import os
import re
import sys

LOG = os.environ.get('FAKE_LSP_LOG')
SYNC = int(os.environ.get('FAKE_LSP_SYNC', '2'))
docs = {}
root = None
WORD = re.compile(r'[A-Za-z0-9_$]+')


def log(line):
    if LOG:
        with open(LOG, 'a', encoding='utf-8') as f:
            f.write(line + '\n')


def read_message(stdin):
    length = None
    while True:
        line = stdin.readline()
        if not line:
            return None
        line = line.rstrip(b'\r\n')
        if not line:
            break
        if line.lower().startswith(b'content-length:'):
            length = int(line.split(b':', 1)[1])
    body = stdin.read(length)
    return json.loads(body.decode('utf-8'))


def send(msg):
    body = json.dumps(msg).encode('utf-8')
    sys.stdout.buffer.write(b'Content-Length: %d\r\n\r\n' % len(body) + body)
    sys.stdout.buffer.flush()


def offset_of(text, pos):
    lines = text.split('\n')
    line = pos['line']
    if line >= len(lines):
        return len(text)
    start = sum(len(l) + 1 for l in lines[:line])
    return start + min(pos['character'], len(lines[line]))


def position_of(text, offset):
    before = text[:offset]
    line = before.count('\n')
    return {'line': line, 'character': offset - (before.rfind('\n') + 1)}


def word_at(text, pos):
    at = offset_of(text, pos)
    for m in WORD.finditer(text):
        if m.start() <= at <= m.end():
            return m.group(0)
    return None


def uri_to_path(uri):
    from urllib.parse import unquote
    return unquote(uri[len('file://'):])


def path_to_uri(path):
    from urllib.parse import quote
    return 'file://' + quote(path)


def root_files():
    out = {}
    if not root:
        return out
    folder = uri_to_path(root)
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name.endswith(('.py', '.c', '.h', '.ts')):
            with open(path, encoding='utf-8') as f:
                out[path_to_uri(path)] = f.read()
    return out


def every_text():
    texts = root_files()
    for uri, text in docs.items():
        texts = {k: v for k, v in texts.items() if uri_to_path(k) != uri_to_path(uri)}
        texts[uri] = text
    return texts


def publish(uri):
    text = docs[uri]
    diagnostics = []
    for m in re.finditer(r'\bmissing\b', text):
        diagnostics.append({
            'range': {'start': position_of(text, m.start()), 'end': position_of(text, m.end())},
            'severity': 1,
            'source': 'fake',
            'message': "undefined name 'missing'",
        })
    send({'jsonrpc': '2.0', 'method': 'textDocument/publishDiagnostics',
          'params': {'uri': uri, 'diagnostics': diagnostics}})


def answer(method, params):
    global root
    if method == 'initialize':
        root = params.get('rootUri')
        return {'capabilities': {
            'textDocumentSync': SYNC,
            'hoverProvider': True,
            'completionProvider': {},
            'definitionProvider': True,
            'renameProvider': True,
            'documentFormattingProvider': True,
        }}
    uri = params.get('textDocument', {}).get('uri') if isinstance(params, dict) else None
    text = docs.get(uri, '')
    if method == 'textDocument/completion':
        at = offset_of(text, params['position'])
        m = re.search(r'[A-Za-z0-9_$]*$', text[:at])
        prefix = m.group(0)
        words = sorted({w for t in docs.values() for w in WORD.findall(t) if w.startswith(prefix) and w != prefix})
        return {'isIncomplete': False, 'items': [{'label': w, 'kind': 6, 'detail': 'word'} for w in words]}
    if method == 'textDocument/hover':
        word = word_at(text, params['position'])
        return {'contents': {'kind': 'markdown', 'value': '```python\ndef %s()\n```' % word}} if word else None
    if method == 'textDocument/definition':
        word = word_at(text, params['position'])
        for other, body in every_text().items():
            m = re.search(r'^(def|int|static inline int) (%s)\b' % re.escape(word or '-'), body, re.M)
            if m:
                start = position_of(body, m.start(2))
                return [{'targetUri': other,
                         'targetRange': {'start': {'line': start['line'], 'character': 0}, 'end': start},
                         'targetSelectionRange': {'start': start, 'end': start}}]
        return []
    if method == 'textDocument/rename':
        word = word_at(text, params['position'])
        changes = {}
        for other, body in every_text().items():
            edits = [{'range': {'start': position_of(body, m.start()), 'end': position_of(body, m.end())},
                      'newText': params['newName']}
                     for m in re.finditer(r'\b%s\b' % re.escape(word or '-'), body)]
            if edits:
                changes[other] = edits
        return {'changes': changes}
    if method == 'textDocument/formatting':
        edits = []
        for n, line in enumerate(text.split('\n')):
            stripped = line.rstrip(' ')
            if stripped != line:
                edits.append({'range': {'start': {'line': n, 'character': len(stripped)},
                                        'end': {'line': n, 'character': len(line)}}, 'newText': ''})
        return edits
    return None


def main():
    stdin = sys.stdin.buffer
    while True:
        msg = read_message(stdin)
        if msg is None:
            return
        method = msg.get('method')
        params = msg.get('params') or {}
        uri = params.get('textDocument', {}).get('uri', '') if isinstance(params, dict) else ''
        if method:
            log('%s %s' % (method, uri) if uri else method)
        if method == 'exit':
            return
        if method == 'textDocument/didOpen':
            docs[uri] = params['textDocument']['text']
            publish(uri)
        elif method == 'textDocument/didChange':
            text = docs.get(uri, '')
            for change in params['contentChanges']:
                if 'range' in change:
                    a = offset_of(text, change['range']['start'])
                    b = offset_of(text, change['range']['end'])
                    text = text[:a] + change['text'] + text[b:]
                else:
                    text = change['text']
            docs[uri] = text
            log('version %d' % params['textDocument']['version'])
            if 'QUIT_SERVER' in text:
                return
            publish(uri)
        elif method == 'textDocument/didClose':
            docs.pop(uri, None)
        if 'id' in msg and method and method != 'torvane/hold':
            send({'jsonrpc': '2.0', 'id': msg['id'], 'result': answer(method, params)})


main()
