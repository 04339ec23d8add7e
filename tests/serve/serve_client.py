"""A scripted client of the team server (varo serve), shared by its tests and its benchmark: a copy of
the example application with its database and an accounts file, the server started as a real
process, and browser-like sessions (cookie jar, sign-in form, CSRF token) over HTTP or HTTPS."""
import http.client
import json
import os
import re
import shutil
import signal
import socket
import ssl
import subprocess
import tempfile
import time


class Example:
    """A fresh copy of the example with its SQLite database and people in an accounts file."""

    def __init__(self, varo, tool, example, people=('alice', 'bob', 'carol'), logins=False, postgres=None):
        """With `logins`, the example's variant whose model has logins (its users table); with
        `postgres` (an ODBC connection string), the tables in a schema of their own there."""
        self.varo = varo
        self.dir = tempfile.mkdtemp(prefix='varo-serve-')
        source = os.path.join(example, 'login') if logins else example
        for name in os.listdir(source):
            src = os.path.join(source, name)
            if re.search(r'\.(db|db-wal|db-shm|log|dmd)$', name) or name == 'login':
                continue
            (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, os.path.join(self.dir, name))
        self.dmd = os.path.join(self.dir, 'varo.dmd')
        model = os.path.join(self.dir, 'model-source.yaml')
        with open(model, 'w') as out:
            out.write(open(os.path.join(example, 'model.yaml')).read())
            if logins:
                out.write(open(os.path.join(example, 'login', 'login-options.yaml')).read())
        subprocess.run([tool, 'build', model, '-o', self.dmd], check=True, stdout=subprocess.DEVNULL)
        self.env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(self.dir, '.config'))
        self.env.pop('DISPLAY', None)
        self.env.pop('WAYLAND_DISPLAY', None)
        self.env.pop('VARO_CONNECT', None)
        self.schema = None
        if postgres:
            parts = dict(p.split('=', 1) for p in postgres.split(';') if '=' in p)
            parts = {k.lower(): v for k, v in parts.items()}
            self.pg_env = dict(os.environ, PGHOST=parts.get('server', ''), PGPORT=parts.get('port', ''),
                               PGDATABASE=parts.get('database', ''), PGUSER=parts.get('uid', ''),
                               PGPASSWORD=parts.get('pwd', ''), PGOPTIONS='-c client_min_messages=warning')
            self.schema = 'varo_serve_%d_%d' % (os.getpid(), time.monotonic_ns() % 1000000)
            create = subprocess.run([tool, 'sql', self.dmd, '--dialect', 'postgres'], check=True,
                                    capture_output=True, text=True).stdout
            rows = open(os.path.join(self.dir, 'utables.sql')).read()
            self.psql('DROP SCHEMA IF EXISTS %s CASCADE; CREATE SCHEMA %s' % (self.schema, self.schema))
            subprocess.run(['psql', '-qAtX', '-v', 'ON_ERROR_STOP=1'], input='SET search_path TO %s;\n%s\n%s' % (
                self.schema, create, rows), text=True, env=self.pg_env, check=True, stdout=subprocess.DEVNULL)
            self.env['VARO_CONNECT'] = '%s;ConnSettings={SET search_path TO %s}' % (postgres, self.schema)
        else:
            db = os.path.join(self.dir, 'orders.db')
            for script in ('varo.sql', 'utables.sql'):
                with open(os.path.join(self.dir, script), 'rb') as f:
                    # (sqlite3 -bail: a failing statement fails the example's scripts)
                    subprocess.run(['sqlite3', '-bail', db], stdin=f, check=True, stdout=subprocess.DEVNULL)
        self.accounts = os.path.join(self.dir, 'accounts')
        for person in people:
            self.passwd(person, person + '-password')

    def psql(self, text):
        return subprocess.run(['psql', '-qAtX', '-v', 'ON_ERROR_STOP=1', '-c', text], env=self.pg_env, check=True,
                              capture_output=True, text=True).stdout

    def sql(self, text):
        """Rows of a query, one 'a|b' line each."""
        if self.schema:
            return self.psql('SET search_path TO %s; %s' % (self.schema, text)).splitlines()
        return subprocess.run(['sqlite3', os.path.join(self.dir, 'orders.db'), text], capture_output=True, text=True,
                              check=True).stdout.splitlines()

    def passwd(self, person, password):
        r = subprocess.run([self.varo, 'passwd', self.accounts, person], input=password + '\n', text=True,
                           capture_output=True)
        assert r.returncode == 0, r.stderr

    def remove(self):
        if self.schema:
            self.psql('DROP SCHEMA IF EXISTS %s CASCADE' % self.schema)
        shutil.rmtree(self.dir, ignore_errors=True)


class Server:
    """varo serve on the example; .url is its address, .log what it wrote on standard error."""

    def __init__(self, example, *options, listen='127.0.0.1:0'):
        self.example = example
        self.log_path = os.path.join(example.dir, 'serve-%d.log' % time.monotonic_ns())
        self.log_file = open(self.log_path, 'w')
        self.process = subprocess.Popen([example.varo, 'serve', example.dmd, '--listen', listen,
                                         '--accounts', example.accounts, *options],
                                        stdout=subprocess.PIPE, stderr=self.log_file, text=True, env=example.env)
        line = self.process.stdout.readline()
        m = re.match(r'VARO team server: (https?)://([^/]+):(\d+)/', line)
        if not m:
            self.process.wait(10)
            raise AssertionError('varo serve printed no address: %r; log: %s' % (line, self.log()))
        self.scheme, self.host, self.port = m.group(1), m.group(2), int(m.group(3))

    def log(self):
        with open(self.log_path) as f:
            return f.read()

    def session_pid(self, person, nth=1):
        """The process id of a person's nth session, from the server's log."""
        pids = re.findall(r'session (\d+) started for %s\n' % re.escape(person), self.log())
        return int(pids[nth - 1])

    def memory_kib(self):
        with open('/proc/%d/status' % self.process.pid) as f:
            return int(re.search(r'VmRSS:\s+(\d+)', f.read()).group(1))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(30)
        self.log_file.close()


class Browser:
    """One browser: its cookies, and the page's CSRF token once signed in."""

    def __init__(self, server, address=None, context=None, source=None):
        self.server = server
        self.source = (source, 0) if source else None  # the local address to connect from
        self.cookies = {}
        self.csrf = None
        self.address = address  # sent as X-Real-IP (a proxy's header)
        self.context = context
        self.set_cookies = []

    def connection(self):
        if self.server.scheme == 'https':
            return http.client.HTTPSConnection(self.server.host, self.server.port, timeout=60, context=self.context,
                                               source_address=self.source)
        return http.client.HTTPConnection(self.server.host, self.server.port, timeout=60, source_address=self.source)

    def request(self, method, path, body=None, headers=None, cookies=True):
        h = dict(headers or {})
        if cookies and self.cookies:
            h['Cookie'] = '; '.join('%s=%s' % kv for kv in self.cookies.items())
        if self.address:
            h['X-Real-IP'] = self.address
        c = self.connection()
        c.request(method, path, body=body, headers=h)
        r = c.getresponse()
        data = r.read()
        self.set_cookies = r.msg.get_all('Set-Cookie') or []
        for header in self.set_cookies:
            name, _, rest = header.partition('=')
            value = rest.split(';')[0]
            if 'Max-Age=0' in header:
                self.cookies.pop(name, None)
            else:
                self.cookies[name] = value
        c.close()
        return r.status, dict((k.lower(), v) for k, v in r.getheaders()), data.decode('utf-8', 'replace')

    def sign_in(self, person, password=None):
        status, _, page = self.request('GET', '/signin')
        assert status == 200, status
        token = re.search(r'name="csrf" value="([0-9a-f]+)"', page).group(1)
        form = 'csrf=%s&name=%s&password=%s' % (token, person, password or person + '-password')
        status, headers, page = self.request('POST', '/signin', form,
                                             {'Content-Type': 'application/x-www-form-urlencoded'})
        self.sign_in_cookies = self.set_cookies
        if status == 303:
            _, _, index = self.request('GET', '/')
            self.csrf = re.search(r'name="varo-csrf" content="([0-9a-f]+)"', index).group(1)
        return status, headers, page

    def state(self):
        status, _, body = self.request('GET', '/state')
        return status, (json.loads(body) if status == 200 else body)

    def input(self, events, csrf='mine', headers=None):
        h = {'Content-Type': 'application/json'}
        if csrf == 'mine':
            csrf = self.csrf
        if csrf is not None:
            h['X-Varo-CSRF'] = csrf
        h.update(headers or {})
        return self.request('POST', '/input', json.dumps({'events': events}), h)

    def first_event(self, timeout=30):
        """The first message of the page's event stream: ('data', json) or ('ended', None)."""
        c = self.connection()
        c.timeout = timeout
        h = {'Cookie': '; '.join('%s=%s' % kv for kv in self.cookies.items())}
        c.request('GET', '/events', headers=h)
        r = c.getresponse()
        if r.status != 200:
            c.close()
            return ('status', r.status)
        kind, data = 'message', ''
        while True:
            line = r.fp.readline().decode()
            if not line:
                break
            line = line.rstrip('\n')
            if line.startswith('event: '):
                kind = line[7:]
            elif line.startswith('data: '):
                data = line[6:]
            elif line == '' and data:
                break
        c.close()
        return (kind, json.loads(data) if data else None)


def display_request(socket_path, raw):
    """A raw request to a session's display socket; the answer's status line."""
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.settimeout(10)
    s.connect(socket_path)
    s.sendall(raw)
    answer = s.recv(4096).decode('latin-1')
    s.close()
    return answer.split('\r\n')[0]


def wait_until(condition, seconds=60, what='condition'):
    """Polls until condition() is true; fails after `seconds` (a generous bound, not a timing check)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError('gave up waiting for ' + what)


def process_gone(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    # A zombie not yet reaped by its parent still counts as ended.
    try:
        with open('/proc/%d/stat' % pid) as f:
            return f.read().split(') ')[1].startswith('Z')
    except FileNotFoundError:
        return True
    return False
