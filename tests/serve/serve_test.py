"""The team server with real processes on loopback: sign-in and forwarding, the answers that must
not tell names apart, slowed sign-ins, the attacks (no cookie, a forged or another session's
cookie or token, a missing CSRF token, another site's Origin, a session's display socket asked
directly, the display's own refusals through the front), one session's process killed, sign-out,
idle end, limits, 40 sessions at once, and TLS.

Usage: python3 serve_test.py VARO VARO_MODEL EXAMPLE_FOLDER [TEST_NAME...]"""
import concurrent.futures
import http.client
import os
import re
import signal
import socket
import ssl
import stat
import subprocess
import sys
import threading
import traceback

from serve_client import Browser, Example, Server, display_request, process_gone, wait_until

VARO, TOOL, EXAMPLE = sys.argv[1:4]
ONLY = sys.argv[4:]
tests = []


def test(fn):
    tests.append(fn)
    return fn


def main_window(state):
    return any(w.get('title') == 'VARO Orders' for w in state['windows'].values())


def wait_main_window(browser):
    def ready():
        status, state = browser.state()
        return status == 200 and main_window(state)
    wait_until(ready, 60, 'the main window')


def find_control(controls, id):
    for c in controls or []:
        if c.get('id') == id and not c.get('hidden'):
            return c
        found = find_control(c.get('children'), id)
        if found:
            return found
    return None


def menu_item(items, text):
    for m in items or []:
        if m.get('text', '').replace('&', '') == text and m.get('id'):
            return m['id']
        found = menu_item(m.get('items'), text)
        if found:
            return found
    return None


def window(browser, title):
    status, state = browser.state()
    if status != 200:
        return None, None
    for h, w in state['windows'].items():
        if w.get('title') == title:
            return int(h), w
    return None, None


def fill_customer(b, number, name):
    """What a person does before storing: Customers, Customer..., the number and the name typed.
    Returns the Save button's handle."""
    main, w = window(b, 'VARO Orders')
    status, _, body = b.input([{'type': 'menuchoose', 'hwnd': main, 'id': menu_item(w['menu'], 'Customer...')}])
    assert status == 200, body
    wait_until(lambda: window(b, 'Customer')[0], 60, 'the Customer form')
    form, w = window(b, 'Customer')
    number_box, name_box, save = (find_control(w['controls'], i)['hwnd'] for i in (3000, 3001, 100))
    status, _, body = b.input([{'type': 'focus', 'hwnd': number_box}, {'type': 'text', 'hwnd': number_box, 'text': str(number)},
                               {'type': 'focus', 'hwnd': name_box}, {'type': 'text', 'hwnd': name_box, 'text': name}])
    assert status == 200, body
    return save


def click_save(b, save):
    """Save clicked; waits for the form's message and returns it."""
    status, _, body = b.input([{'type': 'click', 'hwnd': save}])
    assert status == 200, body
    message = lambda: find_control(window(b, 'Customer')[1]['controls'], 140)['text']
    wait_until(lambda: message() not in ('', None), 60, 'the store')
    return message()


@test
def sign_in_and_forwarding(example):
    server = Server(example)
    try:
        b = Browser(server)
        status, headers, _ = b.sign_in('alice')
        assert status == 303 and headers['location'] == '/', (status, headers)
        cookie = [c for c in b.sign_in_cookies if c.startswith('varo_session=')][0]
        assert 'HttpOnly' in cookie and 'SameSite=Strict' in cookie and 'Secure' not in cookie, cookie
        assert re.fullmatch(r'varo_session=[0-9a-f]{64}', cookie.split(';')[0]), cookie
        status, headers, page = b.request('GET', '/')
        assert '<script src="/serve.js"></script>' in page and '<script type="module" src="/app.js">' in page
        assert "script-src 'self'" in headers['content-security-policy']
        status, _, script = b.request('GET', '/app.js')
        assert status == 200 and 'EventSource' in script
        wait_main_window(b)
        status, _, body = b.input([{'type': 'screen', 'width': 1000, 'height': 700}])
        assert status == 200 and '"accepted":1' in body, (status, body)
        kind, message = b.first_event()
        assert kind == 'message' and message['full'] is True, (kind, message)
        # The session's process runs as the person, with the display on a socket of the folder.
        pid = server.session_pid('alice')
        with open('/proc/%d/cmdline' % pid, 'rb') as f:
            argv = f.read().split(b'\0')
        assert b'--user' in argv and b'alice' in argv and b'--display-socket' in argv, argv
        with open('/proc/%d/environ' % pid, 'rb') as f:
            environ = f.read()
        token = re.search(rb'VARO_DISPLAY_TOKEN=([^\0]*)', environ)
        assert token is None or token.group(1).strip(b'\0') == b'', 'the token stays readable in the environment'
        assert not any(a.startswith(b'VARO_DISPLAY_TOKEN') or len(a) == 32 and re.fullmatch(rb'[0-9a-f]+', a) for a in argv)
    finally:
        server.stop()


@test
def no_enumeration_and_slowed_sign_ins(example):
    server = Server(example, '--behind-proxy')
    try:
        answers = []
        for person, password in (('alice', 'wrong-password'), ('nobody', 'wrong-password')):
            b = Browser(server, address='10.0.0.%d' % (len(answers) + 1))
            status, _, page = b.sign_in(person, password)
            answers.append((status, re.sub(r'value="[0-9a-f]+"', '', page)))
        assert answers[0] == answers[1], 'an unknown name is answered differently'
        assert answers[0][0] == 401 and 'The name or the password is wrong.' in answers[0][1]
        # Per address: three failures are free, the fourth try waits, even with the right password.
        flood = Browser(server, address='10.0.1.1')
        for i in range(3):
            assert flood.sign_in('nobody%d' % i, 'x' * 8)[0] == 401
        assert flood.sign_in('nobody9', 'x' * 8)[0] == 401  # the fourth failure sets the wait
        status, _, page = flood.sign_in('bob')
        assert status == 429 and 'Too many failed sign-ins' in page, status
        assert Browser(server, address='10.0.1.2').sign_in('bob')[0] == 303, 'another address is held back'
        # Per account, from many addresses, known and unknown names alike.
        for person in ('carol', 'ghost'):
            for i in range(4):
                Browser(server, address='10.0.2.%d' % (i + 10)).sign_in(person, 'wrong-password')
            status, _, page = Browser(server, address='10.0.3.1').sign_in(person, person + '-password')
            assert status == 429 and 'Too many failed sign-ins' in page, (person, status)
    finally:
        server.stop()


@test
def attacks(example):
    server = Server(example)
    try:
        alice, bob = Browser(server), Browser(server)
        assert alice.sign_in('alice')[0] == 303 and bob.sign_in('bob')[0] == 303
        nobody = Browser(server)
        assert nobody.request('GET', '/')[0] == 303
        for method, path in (('GET', '/state'), ('GET', '/events'), ('GET', '/app.js'), ('POST', '/input')):
            assert nobody.request(method, path, '{}' if method == 'POST' else None,
                                  {'Content-Type': 'application/json'})[0] == 401, path
        forged = Browser(server)
        forged.cookies['varo_session'] = 'ab' * 32
        assert forged.state()[0] == 401
        forged.cookies['varo_session'] = alice.cookies['varo_session'][:-1] + '0'
        assert forged.state()[0] == 401
        forged.cookies['varo_session'] = alice.cookies['varo_session'] + '; varo_session=' + 'cd' * 32
        # CSRF: missing, wrong, another session's, and another site's Origin with the right token.
        wait_main_window(alice)
        screen = [{'type': 'screen', 'width': 900, 'height': 600}]
        assert alice.input(screen, csrf=None)[0] == 403
        assert alice.input(screen, csrf='0' * 64)[0] == 403
        assert alice.input(screen, csrf=bob.csrf)[0] == 403
        assert alice.input(screen, headers={'Origin': 'http://evil.example'})[0] == 403
        assert alice.request('POST', '/signout', '', {'X-Varo-CSRF': bob.csrf})[0] == 403
        assert alice.input(screen)[0] == 200
        # The sign-in form needs its own token (no sign-in forced from another site).
        status, _, _ = Browser(server).request('POST', '/signin', 'name=alice&password=alice-password',
                                               {'Content-Type': 'application/x-www-form-urlencoded'})
        assert status == 403
        for origin in ('http://evil.example', 'null'):
            other = Browser(server)
            token = re.search(r'name="csrf" value="([0-9a-f]+)"', other.request('GET', '/signin')[2]).group(1)
            status, _, _ = other.request('POST', '/signin', 'csrf=%s&name=alice&password=alice-password' % token,
                                         {'Content-Type': 'application/x-www-form-urlencoded', 'Origin': origin})
            assert status == 403, origin
        # The display's own refusals still hold behind the front.
        deep = '{"events":[' + '[' * 20 + ']' * 20 + ']}'
        status, _, body = alice.request('POST', '/input', deep,
                                        {'Content-Type': 'application/json', 'X-Varo-CSRF': alice.csrf})
        assert status == 400 and 'nested too deeply' in body, (status, body)
        status, _, body = alice.input([{'type': 'char', 'text': 'x' * 100}] * 50)
        assert status == 400 and 'too many characters' in body, (status, body)
        # A body declared past the limit is refused before it is read: the answer is 413, or the
        # connection is closed under a client still sending the body.
        try:
            status, _, _ = alice.request('POST', '/input', 'x' * (2 << 20),
                                         {'Content-Type': 'application/json', 'X-Varo-CSRF': alice.csrf})
        except (OSError, http.client.HTTPException):
            status = 'closed while sending'
        assert status in (413, 'closed while sending'), status
        assert alice.state()[0] == 200
        assert alice.request('GET', '/../../etc/passwd')[0] == 404
        assert alice.request('GET', '/help/../../orders.db')[0] == 404
        assert alice.request('DELETE', '/state')[0] == 405
        # The sessions' sockets: an owner-only folder, owner-only sockets, and the token required.
        mine = []
        for person in ('alice', 'bob'):
            with open('/proc/%d/cmdline' % server.session_pid(person), 'rb') as f:
                argv = f.read().split(b'\0')
            mine.append(argv[argv.index(b'--display-socket') + 1].decode())
        for path in mine:
            assert stat.S_IMODE(os.stat(os.path.dirname(path)).st_mode) == 0o700
            assert stat.S_IMODE(os.stat(path).st_mode) & 0o077 == 0
        line = display_request(mine[0], b'GET /state HTTP/1.0\r\nHost: localhost\r\n\r\n')
        assert ' 401 ' in line, line
        line = display_request(mine[0], b'GET /state HTTP/1.0\r\nHost: localhost\r\nX-Varo-Token: ' + b'0' * 32 + b'\r\n\r\n')
        assert ' 401 ' in line, line
        # One address holding many idle connections leaves room for the others.
        idle = []
        try:
            for _ in range(140):
                idle.append(socket.create_connection((server.host, server.port), timeout=10))
            other = Browser(server, source='127.0.0.2')
            assert other.sign_in('carol')[0] == 303
        finally:
            for s in idle:
                s.close()
        # Each cookie reaches its own session only.
        assert server.session_pid('alice') != server.session_pid('bob')
    finally:
        server.stop()


@test
def killed_session_and_sign_out(example):
    server = Server(example)
    try:
        alice, bob = Browser(server), Browser(server)
        assert alice.sign_in('alice')[0] == 303 and bob.sign_in('bob')[0] == 303
        wait_main_window(alice)
        wait_main_window(bob)
        os.kill(server.session_pid('alice'), signal.SIGKILL)
        wait_until(lambda: alice.first_event(10)[0] == 'ended', 30, "the killed session's ended event")
        status, _, page = alice.request('GET', '/')
        assert status == 200 and 'This session has ended' in page and 'href="/signin"' in page, page
        assert alice.state()[0] == 410
        status, state = bob.state()
        assert status == 200 and main_window(state), 'the other session suffered'
        assert bob.input([{'type': 'screen', 'width': 800, 'height': 600}])[0] == 200
        # Sign-out ends the process; the cookie is gone.
        pid = server.session_pid('bob')
        status, headers, _ = bob.request('POST', '/signout', '', {'X-Varo-CSRF': bob.csrf})
        assert status == 303 and headers['location'] == '/signin'
        assert 'varo_session' not in bob.cookies
        wait_until(lambda: process_gone(pid), 30, 'the signed-out session to end')
        assert alice.sign_in('alice')[0] == 303, 'signing in again after the crash'
        wait_main_window(alice)
    finally:
        server.stop()


@test
def idle_end_and_limits(example):
    server = Server(example, '--idle-minutes', '0.05', '--max-per-person', '2', '--max-sessions', '3')
    try:
        browsers = [Browser(server) for _ in range(5)]
        assert browsers[0].sign_in('alice')[0] == 303
        assert browsers[1].sign_in('alice')[0] == 303
        status, _, page = browsers[2].sign_in('alice')
        assert status == 503 and 'Too many sessions' in page, status
        assert browsers[3].sign_in('bob')[0] == 303
        status, _, page = browsers[4].sign_in('carol')
        assert status == 503 and 'The server is full' in page, status
        pid = server.session_pid('alice')
        # (the state is asked, which is no activity; the page would be)
        wait_until(lambda: browsers[0].state()[0] == 410, 60, 'the idle end')
        assert 'This session has ended' in browsers[0].request('GET', '/')[2]
        assert 'idle too long' in browsers[0].request('GET', '/')[2]
        wait_until(lambda: process_gone(pid), 30, 'the idle process to end')
        wait_until(lambda: browsers[4].sign_in('carol')[0] == 303, 60, 'room for carol after the idle ends')
    finally:
        server.stop()


@test
def forty_sessions(example):
    # On PostgreSQL when the tests have a cluster (a team's database); SQLite otherwise.
    if os.environ.get('VARO_TEST_PG'):
        example.remove()
        example = Example(VARO, TOOL, EXAMPLE, people=(), postgres=os.environ['VARO_TEST_PG'])
        print('  on PostgreSQL')
    people = ['p%02d' % i for i in range(40)]
    for p in people:
        example.passwd(p, p + '-password')
    server = Server(example, '--max-sessions', '40')
    try:
        before = server.memory_kib()
        browsers = [Browser(server) for _ in people]
        for b, p in zip(browsers, people):
            assert b.sign_in(p)[0] == 303, p
        for b in browsers:
            wait_main_window(b)
        for i, b in enumerate(browsers):
            status, _, body = b.input([{'type': 'screen', 'width': 800 + i, 'height': 600}])
            assert status == 200, (i, body)
        for i, b in enumerate(browsers):
            assert b.state()[1]['ui']['screen'] == [800 + i, 600], 'a session saw another one\'s input'
        # Every session stores a customer of its own, the forty Saves clicked at the same moment: on
        # SQLite (one file, one writer at a time) each store waits for the others' instead of failing.
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            saves = list(pool.map(lambda ib: fill_customer(ib[1], 5000 + ib[0], 'Serve customer %02d' % ib[0]),
                                  enumerate(browsers)))
        start = threading.Barrier(len(browsers))
        def save(i):
            start.wait(60)
            return click_save(browsers[i], saves[i])
        with concurrent.futures.ThreadPoolExecutor(len(browsers)) as pool:
            messages = list(pool.map(save, range(len(browsers))))
        assert all(m == 'Record successfully stored' for m in messages), messages
        rows = example.sql("SELECT CustomerNo, Name FROM Customers WHERE Name LIKE 'Serve customer %' ORDER BY CustomerNo")
        assert rows == ['%d|Serve customer %02d' % (5000 + i, i) for i in range(40)], rows
        status, _, page = Browser(server).sign_in('p00')
        assert status == 503 and 'The server is full' in page, status
        after = server.memory_kib()
        print('  front: %d KiB before, %d KiB with 40 sessions' % (before, after))
        assert after - before < 64 * 1024, 'the front grew by %d KiB' % (after - before)
    finally:
        server.stop()
        example.remove()


@test
def tls(example):
    r = subprocess.run([VARO, 'serve', example.dmd, '--listen', '0.0.0.0:0', '--accounts', example.accounts],
                       capture_output=True, text=True, env=example.env, timeout=30)
    assert r.returncode == 1 and 'is not a loopback address' in r.stderr, (r.returncode, r.stderr)
    cert, key = os.path.join(example.dir, 'cert.pem'), os.path.join(example.dir, 'key.pem')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
                    '-days', '2', '-subj', '/CN=localhost', '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1'],
                   check=True, capture_output=True)
    server = Server(example, '--tls-cert', cert, '--tls-key', key)
    try:
        assert server.scheme == 'https'
        context = ssl.create_default_context(cafile=cert)
        b = Browser(server, context=context)
        status, _, _ = b.sign_in('alice')
        assert status == 303, status
        cookie = [c for c in b.sign_in_cookies if c.startswith('varo_session=')][0]
        assert '; Secure' in cookie, cookie
        wait_main_window(b)
        # Plain HTTP on the HTTPS port gets nothing.
        import http.client
        c = http.client.HTTPConnection(server.host, server.port, timeout=10)
        try:
            c.request('GET', '/signin')
            plain = c.getresponse().status
        except Exception:
            plain = None
        assert plain != 200
    finally:
        server.stop()


@test
def model_logins(example):
    example = Example(VARO, TOOL, EXAMPLE, people=(), logins=True)
    server = Server(example, '--behind-proxy')  # each try from an address of its own (no slowing)
    try:
        admin = Browser(server, address='10.0.0.1')
        status, _, page = admin.sign_in('admin', 'admin')  # upper-cased as the login dialog does
        assert status == 303, (status, page)
        wait_main_window(admin)
        status, state = admin.state()
        titles = [w.get('title') for w in state['windows'].values()]
        assert not any(t and 'Login' in t for t in titles), titles
        assert '--user' in open('/proc/%d/cmdline' % server.session_pid('admin')).read().replace('\0', ' ')
        answers = []
        for name, password in (('ADMIN', 'wrong'), ('NOBODY', 'ADMIN'), ('BLOCKED', 'BLOCKED'), ("ADMIN' OR '1'='1", "x' OR '1'='1")):
            status, _, page = Browser(server, address='10.0.1.%d' % len(answers)).sign_in(name, password)
            answers.append((status, re.sub(r'value="[0-9a-f]+"', '', page)))
        assert all(a == answers[0] for a in answers) and answers[0][0] == 401, [a[0] for a in answers]
        assert Browser(server, address='10.0.2.1').sign_in('clerk', 'clerk')[0] == 303
    finally:
        server.stop()
        example.remove()


failures = 0
for t in tests:
    if ONLY and t.__name__ not in ONLY:
        continue
    example = Example(VARO, TOOL, EXAMPLE)
    try:
        t(example)
        print('ok -', t.__name__)
    except Exception:
        failures += 1
        print('not ok -', t.__name__)
        traceback.print_exc()
    finally:
        example.remove()
print('%d failed' % failures)
sys.exit(1 if failures else 0)
