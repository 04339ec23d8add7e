"""The single-user display's attack cases (tests/web/server_attack_test.cpp) replayed against the
team server's front, with a signed-in session behind it: request heads sent slowly, endlessly or
not at all, more connections than allowed, bodies without end or declared too large, many event
streams and browsers that leave them, a foreign Host (a DNS-rebinding page) or Origin, methods and
paths the server does not serve, the display's query token and content types, and a shutdown with
all of that going on. Each case checks that the attack is refused or bounded and that the signed-in
person is still served afterwards (and meanwhile where the case can go on for long).

Usage: python3 serve_attack_test.py VARO VARO_MODEL EXAMPLE_FOLDER [CASE...]"""
import os
import signal
import socket
import sys
import threading
import time
import traceback

from serve_client import Browser, Example, Server, wait_until

VARO, TOOL, EXAMPLE = sys.argv[1:4]
ONLY = sys.argv[4:]


class Raw:
    """One connection speaking raw bytes to the front."""

    def __init__(self, server, source=None):
        self.s = socket.create_connection((server.host, server.port), timeout=10,
                                          source_address=(source, 0) if source else None)
        self.closed = False

    def send(self, data):
        """False once the server no longer takes bytes (it closed or reset the connection)."""
        try:
            self.s.sendall(data if isinstance(data, bytes) else data.encode('latin-1'))
            return True
        except OSError:
            return False

    def read(self, seconds):
        """What arrives within `seconds` or until the server closes; sets .closed."""
        self.s.settimeout(0.2)
        got = b''
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            try:
                chunk = self.s.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                self.closed = True
                break
            if not chunk:
                self.closed = True
                break
            got += chunk
        return got.decode('latin-1')

    def read_head(self, seconds):
        self.s.settimeout(seconds)
        got = b''
        try:
            while b'\r\n\r\n' not in got:
                chunk = self.s.recv(4096)
                if not chunk:
                    self.closed = True
                    break
                got += chunk
        except OSError:
            pass
        return got.decode('latin-1')

    def close(self):
        self.s.close()


def status_of(answer):
    parts = answer.split(' ', 2)
    return int(parts[1]) if len(parts) > 1 and answer.startswith('HTTP/') and parts[1].isdigit() else 0


def host_line(server):
    return 'Host: %s:%d\r\n' % (server.host, server.port)


def head(server, b, method, path, extra=''):
    cookie = '; '.join('%s=%s' % kv for kv in b.cookies.items())
    return '%s %s HTTP/1.1\r\n%sCookie: %s\r\n%s' % (method, path, host_line(server), cookie, extra)


def served(b, during):
    """The signed-in person's state is still answered."""
    status, state = b.state()
    assert status == 200 and 'windows' in state, (during, status)


cases = []


def case(fn):
    cases.append(fn)
    return fn


@case
def slow_heads_are_cut_and_never_stall_others(server, b):
    # (SlowHeadsAreCutAtTheDeadlineAndNeverStallOthers) 40 heads dripping one byte every 200 ms:
    # the server's idle time-out never fires, a deadline for the whole head must.
    slow = [Raw(server) for _ in range(40)]
    text = head(server, b, 'GET', '/state', 'X-Long: ')
    stop = threading.Event()

    def drip():
        for i in range(600):  # up to two minutes
            if stop.is_set():
                return
            for s in slow:
                s.send(text[min(i, len(text) - 1)])
            time.sleep(0.2)
    dripping = threading.Thread(target=drip)
    dripping.start()
    try:
        time.sleep(0.5)
        served(b, 'while 40 heads drip in')
        for s in slow:
            got = s.read(60)
            assert s.closed, 'a dripping head was never cut off'
            assert status_of(got) in (0, 408), got[:60]
    finally:
        stop.set()
        dripping.join()
    served(b, 'after the slow heads')


@case
def slow_bodies_are_cut_too(server, b):
    # A head sent whole, then its body a byte every 200 ms: the deadline covers the whole request.
    c = Raw(server)
    body = '{"events":[' + ' ' * 400 + ']}'
    assert c.send(head(server, b, 'POST', '/input', 'X-Varo-CSRF: %s\r\nContent-Type: application/json\r\n'
                       'Content-Length: %d\r\n\r\n' % (b.csrf, len(body))))
    stop = threading.Event()

    def drip():
        for ch in body[:-1]:
            if stop.is_set() or not c.send(ch):
                return
            time.sleep(0.2)
    dripping = threading.Thread(target=drip)
    dripping.start()
    try:
        got = c.read(60)
        assert c.closed, 'a dripping body was never cut off'
        assert status_of(got) in (0, 408), got[:60]
    finally:
        stop.set()
        dripping.join()
    served(b, 'after the slow body')


@case
def connections_past_the_per_address_cap_are_refused(server, b):
    # (ConnectionsPastTheCapOfWaitingHeadsAreRefusedAtOnce) one address holding many idle
    # connections: those past its share are closed at once, another address is served.
    idle = []
    try:
        for _ in range(140):
            idle.append(Raw(server))
        refused = 0
        for s in idle[-12:]:
            s.read(2)
            refused += s.closed
        assert refused > 0, 'no connection past the per-address cap was refused'
        other = Browser(server, source='127.0.0.2')
        assert other.sign_in('carol')[0] == 303
    finally:
        for s in idle:
            s.close()
    served(b, 'after the idle connections left')


@case
def endless_heads_and_bodies_are_cut_off_early(server, b):
    # (EndlessHeadsAndBodiesAreCutOffEarly) a million short header lines, one 40 MB line.
    c = Raw(server)
    lines = ''.join('X-F%d: v\r\n' % (i % 10) for i in range(1000))
    sending, sent = c.send(head(server, b, 'GET', '/state')), 0
    for _ in range(1000):
        if not sending:
            break
        sending, sent = c.send(lines), sent + len(lines)
    assert not sending, 'the server read %d bytes of header lines' % sent
    c.close()
    c = Raw(server)
    sending = c.send(head(server, b, 'GET', '/state', 'X-Long: '))
    chunk = 'a' * (1 << 20)
    for _ in range(40):
        if not sending:
            break
        sending = c.send(chunk)
    assert not sending, 'the server read a 40 MB header line'
    c.close()
    # More header lines than allowed, within the size bound: 431.
    c = Raw(server)
    many = ''.join('X-%d: v\r\n' % i for i in range(105))
    assert c.send(head(server, b, 'GET', '/state', many) + '\r\n')
    assert status_of(c.read_head(10)) == 431
    c.close()
    # A chunked body without end, with the session's token: cut at the body limit, not buffered.
    c = Raw(server)
    sending = c.send(head(server, b, 'POST', '/input', 'X-Varo-CSRF: %s\r\nContent-Type: application/json\r\n'
                          'Transfer-Encoding: chunked\r\n\r\n' % b.csrf))
    chunk, sent = '10000\r\n' + ' ' * 0x10000 + '\r\n', 0
    for _ in range(3200):  # 200 MiB
        if not sending:
            break
        sending, sent = c.send(chunk), sent + 0x10000
    assert not sending and sent < 64 << 20, 'the server kept reading a chunked body (%d bytes)' % sent
    c.close()
    # A body declared far past the limit is refused before any of it is read.
    c = Raw(server)
    assert c.send(head(server, b, 'POST', '/input', 'X-Varo-CSRF: %s\r\nContent-Type: application/json\r\n'
                       'Content-Length: 209715200\r\n\r\n' % b.csrf))
    assert status_of(c.read_head(10)) == 413
    c.close()
    # A POST without Content-Length (no body) is answered, not left waiting.
    c = Raw(server)
    assert c.send(head(server, b, 'POST', '/input', 'X-Varo-CSRF: %s\r\nContent-Type: application/json\r\n\r\n' % b.csrf))
    assert status_of(c.read_head(10)) == 400
    c.close()
    served(b, 'after the endless requests')


@case
def many_streams_are_refused_and_closed_tabs_free_their_slots(server, b):
    # (ManyStreamsGetTheirRefusalAndDeadStreamsFreeTheirSlots) more event streams than the
    # session's display holds: the rest refused; tabs closed without a word give their slots back.
    tabs = []
    for _ in range(40):
        t = Raw(server)
        t.send(head(server, b, 'GET', '/events') + '\r\n')
        tabs.append(t)
    statuses = [status_of(t.read_head(10)) for t in tabs]
    opened = statuses.count(200)
    assert opened >= 1 and set(statuses) <= {200, 503}, statuses
    assert 503 in statuses, 'every one of 40 streams was taken'
    served(b, 'with every stream slot taken')
    for t in tabs:
        t.close()

    def stream_again():
        t = Raw(server)
        t.send(head(server, b, 'GET', '/events') + '\r\n')
        status = status_of(t.read_head(10))
        t.close()
        return status == 200
    # The display's keep-alive (10 s) would free them at its next write; the front must not wait
    # for it: a generous bound below it.
    wait_until(stream_again, 8, 'a stream slot after the tabs closed')


@case
def foreign_hosts_and_origins_are_refused(server, b):
    # (the display's Host and Origin checks) A page of another site whose name was made to point
    # at this machine (DNS rebinding) reaches a loopback server with its own name in Host.
    evil = 'Host: evil.example:%d\r\n' % server.port
    for method, path, extra in (('GET', '/signin', ''), ('GET', '/state', ''), ('GET', '/', ''),
                                ('POST', '/input', 'X-Varo-CSRF: %s\r\nContent-Type: application/json\r\n'
                                                   'Content-Length: 2\r\n\r\n{}' % b.csrf)):
        c = Raw(server)
        cookie = '; '.join('%s=%s' % kv for kv in b.cookies.items())
        c.send('%s %s HTTP/1.1\r\n%sCookie: %s\r\n%s' % (method, path, evil, cookie, extra or '\r\n'))
        assert status_of(c.read_head(10)) == 403, (method, path)
        c.close()
    # A sign-in from such a page: its form token and Origin match its own Host, and still refused.
    c = Raw(server)
    c.send('GET /signin HTTP/1.1\r\n%s\r\n' % evil)
    assert status_of(c.read_head(10)) == 403
    c.close()
    status, _, _ = b.request('GET', '/state', headers={'Host': 'localhost:%d' % server.port})
    assert status == 200, 'a loopback name of this server was refused'
    assert b.input([{'type': 'screen', 'width': 900, 'height': 600}], headers={'Origin': 'http://evil.example'})[0] == 403


@case
def methods_and_paths_not_served(server, b):
    for method, path, want in (('PUT', '/input', 405), ('DELETE', '/state', 405), ('PATCH', '/', 405),
                               ('OPTIONS', '/state', 405), ('TRACE', '/', 405), ('POST', '/state', 405),
                               ('POST', '/events', 405), ('GET', '/../../etc/passwd', 404),
                               ('GET', '/%2e%2e/%2e%2e/etc/passwd', 404), ('GET', '/help/../../orders.db', 404),
                               ('GET', '/help/..%2f..%2forders.db', 404), ('GET', '/orders.db', 404),
                               ('GET', '/accounts', 404)):
        status, _, body = b.request(method, path, '' if method in ('POST', 'PUT', 'PATCH') else None,
                                    {'X-Varo-CSRF': b.csrf, 'Content-Type': 'application/json'})
        assert status == want, (method, path, status, body[:80])
    served(b, 'after the refused methods and paths')


@case
def the_displays_own_tokens_and_content_types_mean_nothing_here(server, b):
    # (OnlyTheMatchingQueryTokenSetsTheCookie..., TheBrowsersLaunchLinkWorksOnce...) the front sets
    # no cookie of the display's and knows no launch code.
    for path in ('/?token=junk%3B%20Domain%3Devil.example', '/?code=0123456789abcdef'):
        status, headers, _ = b.request('GET', path)
        assert status == 200 and 'set-cookie' not in headers, (path, status, headers.get('set-cookie'))
    assert Browser(server).request('GET', '/?code=0123456789abcdef')[0] == 303  # to the sign-in
    # (InputContentTypeIsMatchedExactly)
    events = '{"events":[{"type":"screen","width":900,"height":600}]}'
    for content_type, want in (('application/jsonx', 415), ('application/json-seq', 415), ('text/plain', 415),
                               ('Application/JSON; charset=utf-8', 200), ('application/json', 200)):
        status, _, body = b.request('POST', '/input', events, {'Content-Type': content_type, 'X-Varo-CSRF': b.csrf})
        assert status == want, (content_type, status, body)


@case
def shutdown_closes_every_connection(server, b):
    # (ShutdownClosesEveryConnectionAtOnce) heads that never end and open streams.
    peers = []
    for _ in range(10):
        peers.append(Raw(server))
        peers[-1].send('GET /state HTTP/1.1\r\n')
    for _ in range(4):
        peers.append(Raw(server))
        peers[-1].send(head(server, b, 'GET', '/events') + '\r\n')
        assert status_of(peers[-1].read_head(10)) == 200
    server.process.send_signal(signal.SIGTERM)
    server.process.wait(30)
    for p in peers:
        p.read(10)
        assert p.closed, 'a connection outlived the server'


failures = 0
for c in cases:
    if ONLY and c.__name__ not in ONLY:
        continue
    example = Example(VARO, TOOL, EXAMPLE)
    server = None
    try:
        server = Server(example)
        b = Browser(server)
        assert b.sign_in('alice')[0] == 303
        wait_until(lambda: b.state()[0] == 200, 60, 'the session')
        c(server, b)
        print('ok -', c.__name__)
    except Exception:
        failures += 1
        print('not ok -', c.__name__)
        traceback.print_exc()
        if server:
            print(server.log()[-2000:])
    finally:
        if server:
            server.stop()
        example.remove()
print('%d failed' % failures)
sys.exit(1 if failures else 0)
