// The frameless window under a real mouse (xdotool on the Xvfb display, openbox managing the
// window), signed in: the header moves the window by its plain parts and not by its buttons,
// the edges and corners resize it by the pointer's travel down to the minimum size, a press
// just inside the edge band still reaches the page, and a maximised window has no edges.
//
// The shell's built-in page is a default build, which talks to the local backend at its
// default address, so the backend here listens on that port.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startBackend } from '../../backend/local/src/server.ts';
import { seed } from '../../backend/local/src/seed.ts';
import { restClient, type Backend } from '../support/hub.ts';
import { NativeInput, pollUntil, type Geometry } from '../support/native-input.ts';
import { invoke, makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import { ShellSession } from '../support/webdriver.ts';

const DEFAULT_BACKEND_PORT = 54421;
// The main window's minimum inner size.
const MIN = { width: 960, height: 640 };

let backend: Backend;
let backendDir: string;
let shell: ShellSession;
let input: NativeInput;
let windowId: string;

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** The centre of an element, in page pixels (Xvfb runs at scale 1: the same as screen pixels). */
const centreOf = (selector: string) =>
  shell.execute<{ x: number; y: number }>(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    selector,
  );

/**
 * Presses at `from` (screen pixels), moves by `by` in steps and keeps the pointer moving around
 * its end point until the window's geometry satisfies `done` or the time is up; then releases.
 * Gives the geometry after the release.
 */
async function pressAndMove(
  from: { x: number; y: number },
  by: { x: number; y: number },
  done: (g: Geometry) => boolean,
  timeoutMs = 20_000,
): Promise<Geometry> {
  await input.moveMouse(from.x, from.y);
  await input.mouseDown();
  const end = { x: from.x + by.x, y: from.y + by.y };
  try {
    for (let i = 1; i <= 8; i++)
      await input.moveMouse(from.x + (by.x * i) / 8, from.y + (by.y * i) / 8);
    await pollUntil(
      async () => {
        const g = await input.geometry(windowId);
        if (!done(g)) {
          await input.moveMouse(end.x + 1, end.y);
          await input.moveMouse(end.x, end.y);
        }
        return g;
      },
      done,
      timeoutMs,
    );
  } finally {
    await input.mouseUp();
  }
  // Released: moving on changes nothing more.
  await input.moveMouse(end.x + 40, end.y + 30);
  await sleep(200);
  return input.geometry(windowId);
}

const same = (a: Geometry) => (b: Geometry) =>
  a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;

// Where each test starts: well inside the 1600 × 1000 screen, since the window manager holds a
// window back at the screen's edges, with room to grow and to move.
const HOME: Geometry = { x: 40, y: 40, width: 1100, height: 720 };

/** Puts the window at `g`, as the system would. */
async function placeWindow(g: Geometry): Promise<void> {
  await input.xdotool(['windowsize', '--sync', windowId, String(g.width), String(g.height)]);
  await input.xdotool(['windowmove', '--sync', windowId, String(g.x), String(g.y)]);
  expect(await pollUntil(() => input.geometry(windowId), same(g))).toEqual(g);
}

beforeAll(async () => {
  backendDir = mkdtempSync(path.join(os.tmpdir(), 'corvane-window-frame-backend-'));
  backend = await startBackend({ dataDir: backendDir, port: DEFAULT_BACKEND_PORT });
  const seeded = await seed(backend);
  const signIn = await restClient(backend, backend.anonKey).auth.signInWithPassword({
    email: seeded.admin.email,
    password: seeded.admin.password,
  });
  if (signIn.error) throw signIn.error;

  shell = await ShellSession.start({ env: makeShellHome().env, windowManager: true });
  input = new NativeInput(shell.displayName);
  await waitForBridge(shell);
  windowId = await input.waitForWindow(await shell.command<string>('GET', '/title'));
  await shell.execute(
    `localStorage.setItem('corvane-auth', arguments[0]);
     localStorage.setItem('corvane-locale', 'en');`,
    JSON.stringify(signIn.data.session),
  );
  await shell.command('POST', '/url', { url: 'corvane://localhost/' });
  await shell.waitFor<boolean>(
    "return !!document.getElementById('app-header') && !!document.getElementById('side-menu')",
    30_000,
  );
}, 300_000);

beforeEach(() => placeWindow(HOME));

afterAll(async () => {
  await shell?.stop();
  await backend?.stop();
  if (backendDir) rmSync(backendDir, { recursive: true, force: true });
});

describe('moving the window by its header', () => {
  it('follows the pointer when the product name is pressed and moved', async () => {
    const start = await input.geometry(windowId);
    const name = await centreOf('.ys-header__name');
    const by = { x: 170, y: 110 };
    const expected = { ...start, x: start.x + by.x, y: start.y + by.y };
    const after = await pressAndMove(
      { x: start.x + name.x, y: start.y + name.y },
      by,
      same(expected),
    );
    expect(after).toEqual(expected);
  });

  it('stays put when a header button is pressed and the pointer moves away', async () => {
    const start = await input.geometry(windowId);
    const theme = await shell.execute<string | null>(
      "return document.documentElement.getAttribute('data-corvane-scheme')",
    );
    const button = await centreOf('#header-theme-btn');
    // Nothing to wait for when all is well: watch the window for a while.
    const after = await pressAndMove(
      { x: start.x + button.x, y: start.y + button.y },
      { x: -160, y: 120 },
      (g) => !same(start)(g),
      2500,
    );
    expect(after).toEqual(start);
    // Released away from the button: no click either.
    expect(
      await shell.execute("return document.documentElement.getAttribute('data-corvane-scheme')"),
    ).toBe(theme);
  });
});

describe('resizing the window by its edges', () => {
  // Where the press lands (from the window's right and bottom edges, inside the 5 px band) and
  // how far the pointer travels; the size follows the travel, down to the minimum size.
  const cases: {
    name: string;
    at: (g: Geometry) => { x: number; y: number };
    by: { x: number; y: number };
    grows: { width: number; height: number };
  }[] = [
    {
      name: 'the right edge',
      at: (g) => ({ x: g.x + g.width - 2, y: g.y + Math.round(g.height / 2) }),
      by: { x: 150, y: 40 },
      grows: { width: 150, height: 0 },
    },
    {
      name: 'the bottom edge',
      at: (g) => ({ x: g.x + Math.round(g.width / 2), y: g.y + g.height - 2 }),
      by: { x: -60, y: 90 },
      grows: { width: 0, height: 90 },
    },
    {
      name: 'the bottom-right corner',
      at: (g) => ({ x: g.x + g.width - 2, y: g.y + g.height - 2 }),
      by: { x: 120, y: 70 },
      grows: { width: 120, height: 70 },
    },
    {
      name: 'the bottom-right corner, along the bottom edge near the corner',
      at: (g) => ({ x: g.x + g.width - 10, y: g.y + g.height - 3 }),
      by: { x: -100, y: -50 },
      grows: { width: -100, height: -50 },
    },
    {
      name: 'the right edge, shrinking past the minimum width',
      at: (g) => ({ x: g.x + g.width - 1, y: g.y + Math.round(g.height / 3) }),
      by: { x: -600, y: 0 },
      grows: { width: -Infinity, height: 0 },
    },
  ];

  for (const c of cases) {
    it(`resizes from ${c.name} by the pointer's travel`, async () => {
      const start = await input.geometry(windowId);
      const expected = {
        ...start,
        width: Math.max(MIN.width, start.width + c.grows.width),
        height: Math.max(MIN.height, start.height + c.grows.height),
      };
      const after = await pressAndMove(c.at(start), c.by, same(expected));
      expect(after).toEqual(expected);
      const inner = await invoke(shell, 'window:inner_size');
      expect(inner).toEqual({
        ok: true,
        value: { width: expected.width, height: expected.height },
      });
    });
  }

  it('leaves a press just inside the band to the page', async () => {
    const start = await input.geometry(windowId);
    await shell.execute(
      `window.__pagePresses = [];
       addEventListener('mousedown', (e) => window.__pagePresses.push([e.clientX, e.clientY]), true);`,
    );
    const y = Math.round(start.height / 2);
    // 2 px from the edge is the window's; 8 px is the page's.
    for (const fromEdge of [2, 8]) {
      await input.moveMouse(start.x + start.width - fromEdge, start.y + y);
      await input.click();
    }
    const presses = await pollUntil(
      () => shell.execute<number[][]>('return window.__pagePresses'),
      (p) => p.length > 0,
    );
    expect(presses).toEqual([[start.width - 8, y]]);
    expect(await input.geometry(windowId)).toEqual(start);
  });
});

describe('a maximised window', () => {
  it('does not resize from its edges', async () => {
    const start = await input.geometry(windowId);
    expect(await invoke(shell, 'window:toggle_maximize')).toEqual({ ok: true, value: null });
    const full = await pollUntil(
      () => input.geometry(windowId),
      (g) => g.width === 1600 && g.height === 1000,
    );
    expect(full).toEqual({ x: 0, y: 0, width: 1600, height: 1000 });
    try {
      for (const at of [
        { x: full.width - 2, y: 500 },
        { x: 800, y: full.height - 2 },
        { x: full.width - 2, y: full.height - 2 },
      ]) {
        const after = await pressAndMove(at, { x: -200, y: -150 }, (g) => !same(full)(g), 2500);
        expect(after, `pressed at ${at.x}, ${at.y}`).toEqual(full);
      }
    } finally {
      await invoke(shell, 'window:toggle_maximize');
    }
    const restored = await pollUntil(() => input.geometry(windowId), same(start));
    expect(restored).toEqual(start);
  });
});
