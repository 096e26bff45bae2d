"""corvane.exe end to end under Wine and Xvfb, with the WebView2 runtime double as its loader.
Every assertion is on what the program did: the bytes it served, the files it wrote in the
Windows data layout, the processes it started, the calls it made on the webview.
Environment: CORVANE_WINDOWS_BUILD (the Windows test build), CORVANE_TEST_KEY (the minisign
secret key whose public key the build trusts), WINEPREFIX and DISPLAY (shared with the other
Windows checks). The cases run in the order of their names."""
import base64
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile

from runtime_double import Program, RuntimeDouble

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", ".."))
BUILD = os.environ["CORVANE_WINDOWS_BUILD"]
EXE = os.path.join(BUILD, "corvane.exe")
DOUBLE = os.path.join(BUILD, "webview2-double", "WebView2Loader.dll")
PROBE = os.path.join(BUILD, "webview2-double", "win32_probe.exe")
KEY = os.environ["CORVANE_TEST_KEY"]
PREFIX = os.environ["WINEPREFIX"]
with open(os.path.join(ROOT, "page", "dist", "index.html"), "rb") as index_file:
    BUILTIN_INDEX = index_file.read()
E_FAIL = -2147467259

double = RuntimeDouble()
work = tempfile.mkdtemp(prefix="corvane-wine-e2e-")
shared = None  # one portable program for the cases that change nothing lasting


def setUpModule():
    global shared
    shared = Program(double, os.path.join(work, "shared"), EXE, DOUBLE, portable=True)
    shared.start()


def tearDownModule():
    shared.stop()
    double.server.close()


def roaming_updates_dir():
    users = os.path.join(PREFIX, "drive_c", "users")
    for user in os.listdir(users):
        candidate = os.path.join(users, user, "AppData", "Roaming", "com.velk.corvane", "web-updates")
        if os.path.isdir(candidate):
            return candidate
    return None


def inline_script_hashes(html):
    scripts = re.findall(rb"<script(?![^>]*\bsrc=)[^>]*>(.*?)</script>", html, re.S)
    return ["'sha256-" + base64.b64encode(hashlib.sha256(s).digest()).decode() + "'"
            for s in scripts if s.strip()]


def signed_bundle(version, files):
    """A web bundle ZIP of `files` (name -> bytes) and its signature header (base64 text)."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w") as z:
        for name, content in files.items():
            z.writestr(zipfile.ZipInfo(name), content)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "bundle.zip")
        with open(path, "wb") as f:
            f.write(data.getvalue())
        subprocess.run(["minisign", "-S", "-s", KEY, "-m", path, "-x", path + ".minisig",
                        "-t", f"timestamp:{int(time.time())}\tversion:{version}"],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(path + ".minisig", "rb") as f:
            signature = base64.b64encode(f.read()).decode()
    return data.getvalue(), signature


def install(link, version, files):
    body, signature = signed_bundle(version, files)
    return link.invoke("web_update_install", raw=body, headers=[
        ("x-version", version), ("x-signature", signature), ("x-native-api", "1")])


def local_app_data():
    users = os.path.join(PREFIX, "drive_c", "users")
    user = [u for u in os.listdir(users) if u != "Public"][0]
    return os.path.join(users, user, "AppData", "Local")


def next_release_msi(version):
    """The MSI of a next release: this build's program with its version constant set to
    `version` (one occurrence in the executable), and the runtime double as its loader, so the
    program the MSI starts talks to this test. Made here, for this test only."""
    with open(EXE, "rb") as f:
        program = f.read()
    assert program.count(b"\0" + b"0.2.2\0") == 1
    folder = os.path.join(work, "next-release")
    os.makedirs(folder)
    with open(os.path.join(folder, "corvane.exe"), "wb") as f:
        f.write(program.replace(b"\0" + b"0.2.2\0", b"\0" + version.encode() + b"\0"))
    shutil.copy(DOUBLE, os.path.join(folder, "WebView2Loader.dll"))
    subprocess.run(["bash", os.path.join(ROOT, "tools", "release", "installer", "windows",
                                         "make_msi.sh"), "--version", version, "--build", folder,
                    "--out", os.path.join(folder, "out"), "--key", KEY],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(folder, "out", "desktop", f"corvane-{version}-windows-x86_64.msi")


def probe(*args):
    out = subprocess.run(["wine", PROBE, *args], capture_output=True, text=True, timeout=60)
    return json.loads(out.stdout) if args[0] == "state" else out.returncode


def wait_until(check, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("condition not reached")


class WindowsProgram(unittest.TestCase):
    def assert_builtin_page(self, link):
        index = link.request("corvane://localhost/")
        self.assertEqual(index["status"], 200)
        self.assertTrue(index["header"]["content-type"].startswith("text/html"))
        self.assertEqual(index["body"], BUILTIN_INDEX)
        policy = index["header"]["content-security-policy"]
        self.assertIn("script-src 'self' 'wasm-unsafe-eval'", policy)
        hashes = inline_script_hashes(BUILTIN_INDEX)
        self.assertTrue(hashes)
        for h in hashes:
            self.assertIn(h, policy)
        # A route of the page that is no file gets the document.
        route = link.request("corvane://localhost/jobs/42")
        self.assertEqual((route["status"], route["body"]), (200, BUILTIN_INDEX))

    def test_1_start_in_both_layouts(self):
        link = shared.link
        created = link.wait(lambda e: e["event"] == "create-environment")
        self.assertEqual(created["userDataFolder"].lower(),
                         ("z:" + shared.folder.replace("/", "\\") + "\\data\\webview").lower())
        self.assertEqual({s["name"]: (s["treatAsSecure"], s["allowedOrigins"])
                          for s in created["schemes"]},
                         {"corvane": (True, ["corvane://localhost"]),
                          "ipc": (True, ["corvane://localhost"])})
        navigate = link.wait(lambda e: e["event"] == "navigate")
        self.assertEqual(navigate["uri"], "corvane://localhost/index.html")
        # The window takes the keyboard focus into the webview once it is active.
        link.wait(lambda e: e["event"] == "move-focus")
        self.assert_builtin_page(link)
        self.assertTrue(os.path.isdir(os.path.join(shared.folder, "data", "web-updates")))

        installed = Program(double, os.path.join(work, "installed"), EXE, DOUBLE, portable=False)
        try:
            link = installed.start()
            created = link.wait(lambda e: e["event"] == "create-environment")
            self.assertRegex(created["userDataFolder"],
                             r"(?i)^c:\\users\\[^\\]+\\AppData\\Local\\com\.velk\.corvane\\EBWebView$")
            self.assert_builtin_page(link)
            self.assertIsNotNone(roaming_updates_dir())
            self.assertFalse(os.path.exists(os.path.join(installed.folder, "data")))
            status, text = link.invoke("web_update_status")
            self.assertEqual(json.loads(text)["portable"], False)
        finally:
            installed.stop()

    def test_2_bridge(self):
        link = shared.link
        status, text = link.invoke("web_update_status")
        self.assertEqual(status, 200)
        self.assertEqual(list(json.loads(text).items()), [
            ("appVersion", "0.2.2"), ("nativeApi", 1), ("embeddedWebVersion", "0.2.1"),
            ("webVersion", "0.2.1"), ("fromUpdate", False), ("staged", None), ("dev", False),
            ("portable", True)])
        refusals = [
            (("no_such_command", {}), (400, "Command no_such_command not found")),
            (("web_update_Status", {}), (400, "Command web_update_Status not found")),
            (("fs:read_file", {"path": "C:\\x"}), (400, "Command fs:read_file not allowed by ACL")),
            (("app_update_check", {}), (400, "command app_update_check missing required key endpoint")),
        ]
        for (command, args), expected in refusals:
            self.assertEqual(link.invoke(command, args), expected, command)
        self.assertEqual(link.invoke("web_update_status", key="wrong"),
                         (403, "the bridge refused this request"))
        self.assertEqual(link.invoke("web_update_status", key=""),
                         (403, "the bridge refused this request"))
        self.assertEqual(link.invoke("web_update_status", origin="https://example.com"),
                         (403, "requests to the bridge are only accepted from the page origin"))

    def test_3_hostile_names(self):
        link = shared.link
        outside = "corvane-outside.txt"
        drive_c = os.path.join(PREFIX, "drive_c")
        for name in ["a/D:x", "a/C:" + outside, "C:\\" + outside, "\\\\server\\share\\x",
                     "a\\..\\..\\" + outside, "CON", "a/NUL.txt", "a/.. /x"]:
            status, text = install(link, "0.3.0", {"index.html": b"<p>bundle</p>", name: b"x"})
            self.assertEqual((status, text), (400, "unsafe path in bundle: " + name))
        self.assertFalse(os.path.exists(os.path.join(drive_c, outside)))
        updates = os.path.join(shared.folder, "data", "web-updates")
        self.assertEqual(sorted(os.listdir(updates)), ["state.json"])

        # Page requests while a bundle is active: hostile names get the bundle's document.
        with open(os.path.join(drive_c, outside), "w") as f:
            f.write("outside")
        good = {"index.html": b"<p>bundle 0.3.0</p>", "a/b.js": b"b", "a/./c.js": b"c"}
        self.assertEqual(install(link, "0.3.0", good), (200, '"0.3.0"'))
        self.assertEqual(link.invoke("web_update_apply"), (200, "null"))
        try:
            self.assertEqual(link.request("corvane://localhost/a/./b.js")["body"], b"b")
            self.assertEqual(link.request("corvane://localhost/a/c.js")["body"], b"c")
            for path in ["a/C:" + outside, "a%5C..%5C..%5Cstate.json", "C:%5C" + outside,
                         "%5C%5Cserver%5Cshare%5Cx", "CON", "a/NUL.txt", "..%2Fstate.json"]:
                answer = link.request("corvane://localhost/" + path)
                self.assertEqual((answer["status"], answer["body"]), (200, good["index.html"]), path)
        finally:
            os.remove(os.path.join(drive_c, outside))
            self.assertEqual(link.invoke("web_update_reset"), (200, "null"))

    def test_4_bundle_update_restart_and_rollback(self):
        program = Program(double, os.path.join(work, "lifecycle"), EXE, DOUBLE, portable=True)

        def restart(link):
            """app_restart, which the page never gets a reply to: this process ends and a new
            one starts; gives the new one's link."""
            pid = link.wait(lambda e: e["event"] == "create-environment")["pid"]
            link.send(cmd="request", id=0, uri="ipc://localhost/app_restart", method="POST",
                      headers=[["Origin", "corvane://localhost"],
                               ["Content-Type", "application/json"],
                               ["x-corvane-invoke-key", link.invoke_key]], body=b"{}".hex())
            link.wait(lambda e: e["event"] == "disconnected")
            program.wait_exit()
            link = program.adopt_next()
            self.assertNotEqual(link.wait(lambda e: e["event"] == "create-environment")["pid"], pid)
            return link

        def status(link):
            return json.loads(link.invoke("web_update_status")[1])

        try:
            link = program.start()
            bundle = {"index.html": b"<p>bundle 0.3.1</p>"}
            self.assertEqual(install(link, "0.3.1", bundle), (200, '"0.3.1"'))
            self.assertEqual(status(link)["staged"], "0.3.1")
            self.assertEqual(link.invoke("web_update_apply"), (200, "null"))
            self.assertEqual(link.request("corvane://localhost/")["body"], bundle["index.html"])
            self.assertEqual(link.invoke("web_update_confirm"), (200, "null"))  # the reloaded page

            link = restart(link)
            self.assertEqual(link.request("corvane://localhost/")["body"], bundle["index.html"])
            self.assertEqual(link.invoke("web_update_confirm"), (200, "null"))
            self.assertEqual([status(link)[k] for k in ("webVersion", "fromUpdate", "staged")],
                             ["0.3.1", True, None])

            # A bundle that never confirms: staged, started on trial after a restart, the
            # process ends without a confirmation, and the start after rolls it back.
            never = {"index.html": b"<p>bundle 0.4.0</p>"}
            self.assertEqual(install(link, "0.4.0", never), (200, '"0.4.0"'))
            link = restart(link)
            self.assertEqual(link.request("corvane://localhost/")["body"], never["index.html"])
            self.assertEqual(link.invoke("window:close"), (200, "null"))
            link.wait(lambda e: e["event"] == "disconnected")
            link = program.start()
            self.assertIn("web update 0.4.0 did not start; rolling back", program.stderr_text())
            self.assertEqual(link.request("corvane://localhost/")["body"], BUILTIN_INDEX)
            self.assertEqual([status(link)[k] for k in ("webVersion", "fromUpdate")],
                             ["0.2.1", False])
            self.assertEqual(install(link, "0.4.0", never), (400, "0.4.0 failed to start before"))
        finally:
            program.stop()

    def test_5_window_control(self):
        program = Program(double, os.path.join(work, "window"), EXE, DOUBLE, portable=True)
        try:
            link = program.start()
            listening = link.invoke("event:listen", {"event": "window:resized",
                                                     "handler": {"__corvaneChannel": 1}})
            self.assertEqual(listening[0], 200)
            wait_until(lambda: probe("state")["visible"])
            self.assertFalse(probe("state")["zoomed"])

            self.assertEqual(link.invoke("window:toggle_maximize"), (200, "null"))
            wait_until(lambda: probe("state")["zoomed"])
            self.assertEqual(link.invoke("window:is_maximized"), (200, "true"))
            self.assertEqual(link.invoke("window:toggle_maximize"), (200, "null"))
            wait_until(lambda: not probe("state")["zoomed"])

            # A maximise done by the system reaches the page as a resize event.
            mark = link.mark()
            self.assertEqual(probe("maximize"), 0)
            link.wait(lambda e: e["event"] == "execute-script" and "__deliver(1," in e["script"]
                      and '"maximized":true' in e["script"], start=mark)
            self.assertEqual(link.invoke("window:is_maximized"), (200, "true"))

            self.assertEqual(link.invoke("window:minimize"), (200, "null"))
            wait_until(lambda: probe("state")["iconic"])
            # Activated again, the window hands the keyboard focus back to the webview.
            mark = link.mark()
            self.assertEqual(probe("restore"), 0)
            link.wait(lambda e: e["event"] == "move-focus", start=mark)

            self.assertEqual(link.invoke("window:close"), (200, "null"))
            self.assertEqual(program.wait_exit(), 0)
            link.wait(lambda e: e["event"] == "close")
        finally:
            program.stop()

    def test_6_export_pdf(self):
        link = shared.link
        prints = lambda since: [e for e in link.since(since, "execute-script")
                                if e["script"] == "window.print()"]
        mark = link.mark()
        self.assertEqual(link.invoke("export_pdf", {"path": None}), (200, '"printDialog"'))
        self.assertEqual(link.invoke("export_pdf", {"path": "report.pdf"}), (200, '"printDialog"'))
        link.sync()  # the print runs at the loop's next turn, before the double's next command
        self.assertEqual(len(prints(mark)), 2)
        self.assertFalse(os.path.exists(os.path.join(shared.folder, "report.pdf")))
        mark = link.mark()
        self.assertEqual(link.invoke("export_pdf", {"path": 5}), (400,
                         "invalid args `path` for command `export_pdf`: invalid type: number `5`,"
                         " expected a string or null"))
        link.sync()
        self.assertEqual(prints(mark), [])

    def test_7_window_building_failure(self):
        program = Program(double, os.path.join(work, "no-webview"), EXE, DOUBLE, portable=True)
        try:
            program.start(controller_result=E_FAIL)
            self.assertEqual(program.wait_exit(), 1)
            self.assertRegex(program.stderr_text(),
                             r"^Failed to setup app: error encountered during setup hook: "
                             r"cannot create the webview: ")
        finally:
            program.stop()


    def test_8_application_update(self):
        """The manifest and the installer over HTTPS through WinHTTP, from a server whose test CA
        the prefix trusts; the installer's signature checked after the download."""
        ca = os.path.join(work, "test-ca")
        subprocess.run(["bash", os.path.join(ROOT, "app_update", "tests", "make_test_ca.sh"), ca],
                       check=True)
        subprocess.run(["openssl", "x509", "-in", os.path.join(ca, "ca.pem"), "-outform", "der",
                        "-out", os.path.join(ca, "ca.der")], check=True)
        self.assertEqual(probe("trust", "Z:" + os.path.join(ca, "ca.der").replace("/", "\\")), 0)

        files = os.path.join(work, "served")
        os.makedirs(files)
        installer = os.urandom(600 * 1024)  # three chunks of WinHTTP's reading
        with open(os.path.join(files, "corvane.msi"), "wb") as f:
            f.write(installer)
        _, other_signature = signed_bundle("0.2.3", {"index.html": b"another file"})
        server = subprocess.Popen(
            ["python3", os.path.join(ROOT, "app_update", "tests", "https_server.py"), files,
             os.path.join(ca, "server.pem"), os.path.join(ca, "server.key")],
            stdout=subprocess.PIPE, text=True)
        try:
            port = server.stdout.readline().strip()
            with open(os.path.join(files, "latest.json"), "w") as f:
                json.dump({"version": "0.2.3", "notes": "Faster updates",
                           "pub_date": "2026-01-05T09:30:00Z",
                           "platforms": {"windows-x86_64": {
                               "url": f"https://127.0.0.1:{port}/files/corvane.msi",
                               "signature": other_signature}}}, f)
            endpoint = f"https://127.0.0.1:{port}/files/latest.json"
            link = shared.link
            status, text = link.invoke("app_update_check", {"endpoint": endpoint})
            self.assertEqual((status, json.loads(text)), (200, {
                "version": "0.2.3", "currentVersion": "0.2.2", "notes": "Faster updates",
                "date": "2026-01-05 9:30:00.0 +00:00:00"}))
            plain = endpoint.replace("https:", "http:")
            self.assertEqual(link.invoke("app_update_check", {"endpoint": plain}),
                             (400, "the update endpoint must use HTTPS, not http: " + plain))

            mark = link.mark()
            self.assertEqual(
                link.invoke("app_update_install",
                            {"endpoint": endpoint, "onProgress": {"__corvaneChannel": 7}}),
                (400, "the update's signature is invalid"))
            link.sync()
            progress = []
            for e in link.since(mark, "execute-script"):
                found = re.search(r"__deliver\(7,(\d+),(.*)\);?$", e["script"])
                if found:
                    progress.append((int(found.group(1)), json.loads(found.group(2))))
            self.assertEqual([seq for seq, _ in progress], list(range(len(progress))))
            messages = [m for _, m in progress]
            self.assertEqual(messages[0], {"event": "started", "data": {"total": len(installer)}})
            self.assertEqual(messages[-1], {"event": "finished"})
            counts = [m["data"]["downloaded"] for m in messages[1:-1]]
            self.assertTrue(all(m["event"] == "progress" for m in messages[1:-1]))
            self.assertEqual(counts, sorted(counts))
            self.assertGreater(len(counts), 1)
            self.assertEqual(counts[-1], len(installer))

            # A signed MSI of the next release, run passively by Wine's msiexec: the old process
            # ends with 0, the MSI installs and starts the new version.
            msi = next_release_msi("0.2.3")
            shutil.copy(msi, os.path.join(files, "corvane.msi"))
            with open(msi + ".minisig", "rb") as f:
                signature = base64.b64encode(f.read()).decode()
            with open(os.path.join(files, "latest.json"), "w") as f:
                json.dump({"version": "0.2.3", "platforms": {"windows-x86_64": {
                    "url": f"https://127.0.0.1:{port}/files/corvane.msi",
                    "signature": signature}}}, f)
            old = Program(double, os.path.join(work, "installed-0.2.2"), EXE, DOUBLE,
                          portable=False)
            open(os.path.join(old.folder, ".corvane-install"), "w").close()
            try:
                link = old.start()
                link.send(cmd="request", id=0, uri="ipc://localhost/app_update_install",
                          method="POST", headers=[
                              ["Origin", "corvane://localhost"],
                              ["Content-Type", "application/json"],
                              ["x-corvane-invoke-key", link.invoke_key]],
                          body=json.dumps({"endpoint": endpoint,
                                           "onProgress": {"__corvaneChannel": 1}}).encode().hex())
                self.assertEqual(old.wait_exit(120), 0)
                self.assertEqual(link.since(0, "response"), [])  # no reply reached the page
                new = old.adopt_next()
                status = json.loads(new.invoke("web_update_status")[1])
                self.assertEqual(status["appVersion"], "0.2.3")
                self.assertTrue(os.path.isfile(os.path.join(
                    local_app_data(), "Programs", "VELK Corvane", "corvane.exe")))
                self.assertEqual(new.invoke("window:close"), (200, "null"))
                new.wait(lambda e: e["event"] == "disconnected")
            finally:
                old.stop()
        finally:
            server.terminate()
            server.wait()
            server.stdout.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
