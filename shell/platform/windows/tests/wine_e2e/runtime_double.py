"""The test's end of the WebView2 runtime double (tests/webview2_double): a loopback server the
double connects to from inside corvane.exe, and the program under Wine."""
import json
import os
import re
import shutil
import socket
import subprocess
import threading
import time
import urllib.parse

PAGE_ORIGIN = "corvane://localhost"
KEY_HEADER = "x-corvane-invoke-key"


class Link:
    """One program's connection: the events the host caused, and commands to the webview."""

    def __init__(self, conn):
        self.conn = conn
        self.events = []
        self.changed = threading.Condition()
        self.next_id = 0
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = self.conn.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                with self.changed:
                    self.events.append({"event": "disconnected"})
                    self.changed.notify_all()
                return
            buffer += chunk
            while b"\n" in buffer:
                line, buffer = buffer.split(b"\n", 1)
                with self.changed:
                    self.events.append(json.loads(line))
                    self.changed.notify_all()

    def send(self, **command):
        self.conn.sendall((json.dumps(command) + "\n").encode())

    def wait(self, match, timeout=60, start=0):
        """The first event from index `start` on for which match(event) holds."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                for event in self.events[start:]:
                    if match(event):
                        return event
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"no such event in {len(self.events)}: {self.events[-5:]}")
                self.changed.wait(left)

    def mark(self):
        with self.changed:
            return len(self.events)

    def since(self, start, kind):
        with self.changed:
            return [e for e in self.events[start:] if e["event"] == kind]

    def _new_id(self):
        self.next_id += 1
        return self.next_id

    def request(self, uri, method="GET", headers=(), body=None):
        """A request as the page would make it; the host's answer, read back by the double."""
        request_id = self._new_id()
        self.send(cmd="request", id=request_id, uri=uri, method=method,
                  headers=[list(h) for h in headers], body=None if body is None else body.hex())
        answer = self.wait(lambda e: e["event"] == "response" and e["id"] == request_id)
        if answer["status"] is not None:
            answer["body"] = bytes.fromhex(answer["body"])
            answer["header"] = {name.lower(): value for name, value in answer["headers"]}
        return answer

    def sync(self):
        """Returns once the double has handled every command sent before."""
        ping = self._new_id()
        self.send(cmd="ping", id=ping)
        self.wait(lambda e: e["event"] == "pong" and e["id"] == ping)

    @property
    def invoke_key(self):
        script = self.wait(lambda e: e["event"] == "add-script")["script"]
        return re.search(r"const key = '([^']+)'", script).group(1)

    def invoke(self, command, args=None, raw=None, headers=(), key=None, origin=PAGE_ORIGIN):
        """The bridge's call as the injected script makes it: (status, text of the reply)."""
        fields = [("Origin", origin)] if origin else []
        fields += list(headers)
        if raw is not None:
            fields.append(("Content-Type", "application/octet-stream"))
            body = raw
        else:
            fields.append(("Content-Type", "application/json"))
            body = json.dumps({} if args is None else args).encode()
        fields.append((KEY_HEADER, self.invoke_key if key is None else key))
        answer = self.request("ipc://localhost/" + urllib.parse.quote(command, safe=""), "POST",
                              fields, body)
        return answer["status"], answer["body"].decode()


class RuntimeDouble:
    """The server every program of a run connects to (one connection per process)."""

    def __init__(self):
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(8)
        self.port = self.server.getsockname()[1]

    def accept(self, timeout=90):
        self.server.settimeout(timeout)
        conn, _ = self.server.accept()
        conn.settimeout(None)
        return Link(conn)


class Program:
    """corvane.exe under Wine in a layout folder, with the double as its loader."""

    def __init__(self, double, folder, exe, loader, portable):
        self.double = double
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        shutil.copy(exe, os.path.join(folder, "corvane.exe"))
        shutil.copy(loader, os.path.join(folder, "WebView2Loader.dll"))
        if portable:
            open(os.path.join(folder, "portable.txt"), "w").close()
        self.process = None
        self.link = None

    def start(self, controller_result=0):
        """Starts the program and plays the runtime's completions; gives the link once the
        host has asked the webview to navigate (or refused the controller)."""
        env = dict(os.environ, CORVANE_WEBVIEW2_DOUBLE_PORT=str(self.double.port))
        if self.process:
            self.stderr.close()  # a start after an earlier one's end
        self.stderr = open(os.path.join(self.folder, "stderr.txt"), "wb")
        self.process = subprocess.Popen(["wine", "corvane.exe"], cwd=self.folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)
        self.link = self.adopt_next(controller_result)
        return self.link

    def adopt_next(self, controller_result=0):
        """The next process's connection (a restart), taken through start-up."""
        link = self.double.accept()
        link.wait(lambda e: e["event"] == "create-environment")
        link.send(cmd="environment-created", result=0)
        link.wait(lambda e: e["event"] == "create-controller")
        link.send(cmd="controller-created", result=controller_result)
        if controller_result == 0:
            link.wait(lambda e: e["event"] == "navigate")
        if self.link:
            self.link.conn.close()  # the process before (a restart)
        self.link = link
        return link

    def wait_exit(self, timeout=60):
        return self.process.wait(timeout)

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.link:
            self.link.conn.close()
        if self.process:
            self.stderr.close()

    def stderr_text(self):
        with open(os.path.join(self.folder, "stderr.txt"), encoding="utf-8", errors="replace") as f:
            return f.read()
