"""The team server's figures: the input round trip (an empty input POST, answered after the program's
next batch) of a single-user varo against the same through the front with SESSIONS sessions open,
the front's memory and the memory per session process.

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


def single_input():
    c = http.client.HTTPConnection(host, port, timeout=30)
    c.request('POST', '/input', json.dumps({'events': []}),
              {'Content-Type': 'application/json', 'X-Varo-Token': token})
    assert c.getresponse().read()
    c.close()


time.sleep(2)
baseline = median_ms(single_input)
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
    through_front = median_ms(lambda: browsers[len(browsers) // 2].input([]))
finally:
    server.stop()
    example.remove()

print('sessions held:                 %d' % sessions)
print('front memory:                  %.1f MiB idle, %.1f MiB with %d sessions' % (front_before / 1024, front_after / 1024, sessions))
print('memory per session process:    %.1f MiB (RSS)' % (per_session / 1024))
print('input round trip, single-user: %.2f ms (median of %d)' % (baseline, rounds))
print('input round trip, via front:   %.2f ms (median of %d, %d sessions open)' % (through_front, rounds, sessions))
print('ratio front / single-user:     %.2f' % (through_front / baseline))
print('added latency of the front:    %.2f ms' % (through_front - baseline))
