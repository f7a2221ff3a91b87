#!/usr/bin/env python3
"""Prepares the fetched SOAP runtime and generates the serializers for the build.

   gsoap-rewrite.py OUT_DIR RUNTIME_DIR SOAPCPP2 BINDING

Runs the host code generator SOAPCPP2 on the binding header BINDING, then
writes stdsoap2.cpp, stdsoap2.h, soapC.cpp, soapH.h and soapStub.h to OUT_DIR.

The runtime sets its error code by plain assignment and calls no hook when it
does, so every `soap->error = X` in stdsoap2.cpp and in the generated
soapC.cpp becomes `soap_set_error_traced(soap, X, __LINE__, __FUNCTION__)`
(the same for a copy's context, `copy->error`),
on the same line, so that __LINE__ still names the runtime's own line. The
runtime's socket() calls become ZTSOAP_CreateSocket and its accept() becomes
ZTSOAP_AcceptSocket, so that no socket it makes can be inherited. Its base64
reader hands each group of four digits first to ZTSOAP_DecodeBase64Groups,
which decodes the plain groups in the receive buffer in bulk.

stdsoap2.h turns the C locale off for MinGW, which makes numbers parse with
the user's locale ("1.5" fails under a German one); that one forcing is
removed, and the build defines WITH_C_LOCALE and HAVE_STRTOD_L.

Fails when an assignment is left, when far fewer sites than the runtime has
were found (the source changed shape), or when a call to redirect is missing.
"""
import os
import re
import shutil
import subprocess
import sys

MIN_ERROR_SITES = 350

out_dir, runtime_dir, soapcpp2, binding = sys.argv[1:5]

ASSIGN = re.compile(r'\b(\w+)->error\s*=(?!=)')
LEFT = re.compile(r'->error\s*=(?!=)')


def skip_literal(text, i):
    """i at a quote: the index after the literal."""
    quote = text[i]
    i += 1
    while i < len(text) and text[i] != quote:
        i += 2 if text[i] == '\\' else 1
    return i + 1


def expression_end(text, i):
    """The end of the assignment's right-hand side starting at i: a ; or ,
    at depth 0, a : that no ? of its own opened, or the bracket that closes
    the enclosing one."""
    depth = pending = 0
    while i < len(text):
        c = text[i]
        if c in '"\'':
            i = skip_literal(text, i)
            continue
        if text.startswith('/*', i):
            i = text.index('*/', i) + 2
            continue
        if c in '([{':
            depth += 1
        elif c in ')]}':
            if depth == 0:
                return i
            depth -= 1
        elif depth == 0 and (c in ';,' or (c == ':' and not pending)):
            return i
        elif depth == 0 and c == '?':
            pending += 1
        elif depth == 0 and c == ':':
            pending -= 1
        i += 1
    raise SystemExit('gsoap-rewrite: unterminated error assignment')


def rewrite_errors(text):
    pieces, pos, count = [], 0, 0
    for m in ASSIGN.finditer(text):
        if m.start() < pos:
            continue
        end = expression_end(text, m.end())
        rhs = text[m.end():end]
        # A trailing comment or line break stays where it was, so lines keep their numbers.
        stripped = rhs.rstrip()
        tail = rhs[len(stripped):]
        pieces.append(text[pos:m.start()])
        pieces.append(f'soap_set_error_traced({m.group(1)},{stripped}, __LINE__, __FUNCTION__){tail}')
        pos = end
        count += 1
    pieces.append(text[pos:])
    return ''.join(pieces), count


def replace_calls(text, pattern, replacement, expected, what):
    text, n = re.subn(pattern, replacement, text)
    if n != expected:
        raise SystemExit(f'gsoap-rewrite: {n} {what} calls found, {expected} expected')
    return text


def read(path):
    with open(path, encoding='latin-1', newline='') as f:
        return f.read()


def write(path, text):
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='latin-1', newline='') as f:
        f.write(text)
    os.replace(tmp, path)


generated_dir = os.path.join(out_dir, 'generated')
shutil.rmtree(generated_dir, ignore_errors=True)
os.makedirs(generated_dir)
# -0 plain XML, no SOAP bindings; -C -L -w -x: no services, libraries, schemas or samples.
run = subprocess.run([soapcpp2, '-0', '-C', '-L', '-w', '-x', '-d', generated_dir, binding],
                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
if run.returncode != 0:
    sys.stdout.write(run.stdout)
    raise SystemExit(f'gsoap-rewrite: {soapcpp2} failed')

runtime = read(os.path.join(runtime_dir, 'stdsoap2.cpp'))
generated = read(os.path.join(generated_dir, 'soapC.cpp'))
lines_before = (runtime.count('\n'), generated.count('\n'))

runtime, n_runtime = rewrite_errors(runtime)
generated, n_generated = rewrite_errors(generated)
# The generated readers of repeated elements do not check the block they
# collect the elements in: when it cannot be had they go on with the
# context's current block and the error is overwritten, so a read that ran
# out of memory passes with elements missing or misplaced.
generated, n_blocks = re.subn(r'(soap_blist_\w+) = soap_alloc_block\(soap\);',
                              r'if (!(\1 = soap_alloc_block(soap))) return NULL;', generated)
if n_blocks == 0:
    raise SystemExit('gsoap-rewrite: no block allocation of a repeated element found in soapC.cpp')
# The base64 reader decodes character by character through soap_get(); each
# group of four first goes to ZTSOAP_DecodeBase64Groups, which takes the
# plain groups straight from the receive buffer. The loop runs while i, the
# bytes decoded in this round, is below k - 2: (k - i) / 3 groups are left.
base64_start = runtime.find('soap_getbase64(struct soap *soap, int *n, int malloc_flag)\n{')
base64_end = runtime.find('\n}\n', base64_start)
base64_loop = '      for (i = 0; i < k - 2; i += 3)\n'
if base64_start < 0 or runtime.count(base64_loop, base64_start, base64_end) != 1:
    raise SystemExit('gsoap-rewrite: the decoding loop of soap_getbase64 was not found')
base64_at = runtime.index(base64_loop, base64_start, base64_end)
runtime = (runtime[:base64_at] +
           '      for (i = 0; (i += 3 * ZTSOAP_DecodeBase64Groups(soap, &s, (k - i) / 3)) < k - 2; i += 3)\n' +
           runtime[base64_at + len(base64_loop):])
runtime = replace_calls(runtime, r'(?<![\w>.])socket\(', 'ZTSOAP_CreateSocket(', 6, 'socket()')
runtime = replace_calls(runtime, r'(?<=s = )accept\(', 'ZTSOAP_AcceptSocket(', 1, 'accept()')

for name, text in (('stdsoap2.cpp', runtime), ('soapC.cpp', generated)):
    left = [text.count('\n', 0, m.start()) + 1 for m in LEFT.finditer(text)]
    if left:
        raise SystemExit(f'gsoap-rewrite: direct error assignments left in {name} at lines {left[:10]}')
if (runtime.count('\n'), generated.count('\n')) != lines_before:
    raise SystemExit('gsoap-rewrite: the rewrite moved lines')
if n_runtime + n_generated < MIN_ERROR_SITES:
    raise SystemExit(f'gsoap-rewrite: only {n_runtime + n_generated} error assignments found')

header = read(os.path.join(runtime_dir, 'stdsoap2.h'))
forced = ('#if defined(__MINGW32__) || defined(__MINGW64__)\n'
          '# if !defined(WITH_NO_C_LOCALE)\n'
          '#  define WITH_NO_C_LOCALE\n'
          '# endif\n')
if header.count(forced) != 1:
    raise SystemExit('gsoap-rewrite: the MinGW locale switch of stdsoap2.h was not found')
header = header.replace(forced, '#if defined(__MINGW32__) || defined(__MINGW64__)\n\n\n\n')

write(os.path.join(out_dir, 'stdsoap2.h'), header)
write(os.path.join(out_dir, 'stdsoap2.cpp'), runtime)
write(os.path.join(out_dir, 'soapC.cpp'), generated)
for name in ('soapH.h', 'soapStub.h'):
    write(os.path.join(out_dir, name), read(os.path.join(generated_dir, name)))
print(f'gsoap-rewrite: {n_runtime} + {n_generated} error assignments traced')
