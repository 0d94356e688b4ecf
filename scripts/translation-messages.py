#!/usr/bin/python3
"""Lists the English texts the program passes to TranslateText (the keys of a language file's
[Messages] section), taken from the sources. With a language file as argument, only the texts
that file does not translate yet.

    scripts/translation-messages.py [resources/lang/Deutsch.lng]
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
call = re.compile(r'(?:TranslateText|PluralTerm)\s*\(')
literal = re.compile(r'QStringLiteral\("((?:[^"\\]|\\.)*)"\)|QLatin1String\("((?:[^"\\]|\\.)*)"\)')


def call_text(source, start):
    """The argument text of the call that opens at start (balanced parentheses)."""
    depth, i = 1, start
    while i < len(source) and depth:
        c = source[i]
        if c == '"':
            i += 1
            while i < len(source) and source[i] != '"':
                i += 2 if source[i] == '\\' else 1
        elif c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
        i += 1
    return source[start:i - 1]


def messages():
    found = []
    for path in sorted((root / 'src').rglob('*.cpp')) + sorted((root / 'app').rglob('*.cpp')):
        text = path.read_text(encoding='utf-8')
        for m in call.finditer(text):
            for lit in literal.finditer(call_text(text, m.end())):
                s = (lit.group(1) or lit.group(2)).replace('\\"', '"').replace('\\n', '\\n')
                if s and s not in found:
                    found.append(s)
    tips = (root / 'src/core/common/tips.cpp').read_text(encoding='utf-8')
    for lit in literal.finditer(tips):
        s = lit.group(1).replace('\\"', '"')
        if s != 'True' and s not in found:
            found.append(s)
    # The buttons and captions of every message box.
    for s in ['OK', 'Cancel', '&Yes', '&No', 'Abort', 'Retry', 'Ignore', 'Stop', 'Question', 'Warning',
              'Information', 'Confirmation']:
        if s not in found:
            found.append(s)
    return found


def keys_of(path):
    keys, section = set(), None
    for line in pathlib.Path(path).read_text(encoding='utf-8').splitlines():
        line = line.strip()
        if line.startswith('['):
            section = line.strip('[]').strip().lower()
        elif '=' in line and section == 'messages' and not line.startswith(';'):
            key, value = line.split('=', 1)
            if value.strip():
                keys.add(key.strip().lower())
    return keys


if __name__ == '__main__':
    have = keys_of(sys.argv[1]) if len(sys.argv) > 1 else set()
    for s in messages():
        if s.strip().lower() not in have:
            print(s)
