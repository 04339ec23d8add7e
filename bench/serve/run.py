"""The team server's figures: the input round trip (an empty input POST, answered after the program's
next batch) and the click round trip (an input event until the state that reflects it arrives on
the event stream) of a single-user varo against the same through the front with SESSIONS sessions open,
the front's memory and the memory per session process. Both are asked over one kept-alive
connection, as the page does (a new connection per request costs the front a thread start).

Usage: python3 bench/serve/run.py VARO VARO_MODEL EXAMPLE_FOLDER [SESSIONS=40] [ROUNDS=300]"""
import http.client
import json
import os
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', '..', 'tests', 'serve'))
from serve_client import Browser, Example, Server, wait_until  # noqa: E402

varo, tool, folder = sys.argv[1:4]
sessions = int(sys.argv[4]) if len(sys.argv) > 4 else 40
rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 300
people = ['p%02d' % i for i in range(sessions)]
example = Example(varo, tool, folder, people=people)


def rss_kib(pid):
    with open('/proc/%d/status' % pid) as f:
        return int(re.search(r'VmRSS:\s+(\d+)', f.read()).group(1))


def click_round_trip_ms(connect, headers):
    """Median time from an input POST to the state that reflects it arriving on the event stream
    (what a click costs the page): `connect()` gives a new connection to the server."""
    stream = connect()
    stream.request('GET', '/events', headers={k: v for k, v in headers.items() if k != 'Content-Type'})
    events = stream.getresponse()
    assert events.status == 200, events.status

    def next_batch():
        data = ''
        while True:
            line = events.readline().decode()
            if line.startswith('data: '):
                data = line[6:]
            elif line.strip() == '' and data:
                return json.loads(data)['batch']
    next_batch()
    poster = connect()
    times = []
    for i in range(rounds):
        start = time.perf_counter()
        poster.request('POST', '/input', json.dumps({'events': [{'type': 'screen', 'width': 900 + i % 2, 'height': 700}]}),
                       headers)
        batch = json.loads(poster.getresponse().read())['batch']
        while next_batch() < batch:
            pass
        times.append((time.perf_counter() - start) * 1000)
    stream.close()
    poster.close()
    return statistics.median(times)


def median_ms(send):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        send()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


# A single-user varo on TCP, asked with its token (the baseline).
single = subprocess.Popen([varo, '--no-browser', example.dmd], stdout=subprocess.PIPE, text=True, env=example.env)
url = re.match(r'VARO display: http://([^:]+):(\d+)/\?token=(\w+)', single.stdout.readline())
host, port, token = url.group(1), int(url.group(2)), url.group(3)


# Both sides are asked over one kept-alive connection, as a browser's page does.
single_connection = http.client.HTTPConnection(host, port, timeout=30)


def single_input():
    single_connection.request('POST', '/input', json.dumps({'events': []}),
                              {'Content-Type': 'application/json', 'X-Varo-Token': token})
    assert single_connection.getresponse().read()


time.sleep(2)
baseline = median_ms(single_input)
single_click = click_round_trip_ms(lambda: http.client.HTTPConnection(host, port, timeout=30),
                                   {'Content-Type': 'application/json', 'X-Varo-Token': token})
single.terminate()
single.wait(30)

server = Server(example, '--max-sessions', str(sessions), '--max-per-person', str(sessions))
try:
    front_before = server.memory_kib()
    browsers = [Browser(server) for _ in people]
    for b, p in zip(browsers, people):
        assert b.sign_in(p)[0] == 303
    for b in browsers:
        wait_until(lambda: b.state()[0] == 200 and any(w.get('title') == 'VARO Orders' for w in b.state()[1]['windows'].values()), 120)
    front_after = server.memory_kib()
    pids = [server.session_pid(p) for p in people]
    per_session = sum(rss_kib(pid) for pid in pids) / len(pids)
    b = browsers[len(browsers) // 2]
    front_connection = b.connection()
    headers = {'Content-Type': 'application/json', 'X-Varo-CSRF': b.csrf,
               'Cookie': 'varo_session=' + b.cookies['varo_session']}

    def front_input():
        front_connection.request('POST', '/input', json.dumps({'events': []}), headers)
        assert front_connection.getresponse().read()
    through_front = median_ms(front_input)
    front_click = click_round_trip_ms(b.connection, headers)
finally:
    server.stop()
    example.remove()

print('sessions held:                 %d' % sessions)
print('front memory:                  %.1f MiB idle, %.1f MiB with %d sessions' % (front_before / 1024, front_after / 1024, sessions))
print('memory per session process:    %.1f MiB (RSS)' % (per_session / 1024))
print('input round trip, single-user: %.2f ms (median of %d)' % (baseline, rounds))
print('input round trip, via front:   %.2f ms (median of %d, %d sessions open)' % (through_front, rounds, sessions))
print('ratio front / single-user:     %.2f' % (through_front / baseline))
print('click round trip, single-user: %.2f ms (input to its state on the event stream, median)' % single_click)
print('click round trip, via front:   %.2f ms' % front_click)
print('ratio front / single-user:     %.2f' % (front_click / single_click))
print('added latency of the front:    %.2f ms' % (front_click - single_click))
