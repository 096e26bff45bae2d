// @vitest-environment jsdom
// Which presses move the window: the script the shell injects (printed by the shell's own tool,
// so the very text the shell ships) runs in a jsdom document marked as the page marks its
// header and drag strip, and every window command it sends is recorded.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { shellBinary } from '../support/paths.ts';

const FIXTURE = `
  <header id="header" data-corvane-drag-region="deep">
    <div id="brand"><img id="logo" alt=""><p id="name">VELK <span id="suffix">AI Native</span></p></div>
    <button id="theme-btn" data-corvane-drag-region="false"><svg id="theme-icon"></svg></button>
    <button id="unmarked-btn"><span id="unmarked-btn-label">?</span></button>
    <a id="link" href="#jobs"><span id="link-text">jobs</span></a>
    <input id="input">
    <div id="no-drag" data-corvane-drag-region="false">
      <span id="no-drag-text">text</span>
      <div id="strip-in-no-drag" data-corvane-drag-region=""><span id="strip-in-no-drag-text">x</span></div>
    </div>
    <button id="marked-btn" data-corvane-drag-region="">drag me</button>
  </header>
  <div id="strip" data-corvane-drag-region=""><span id="strip-text">x</span></div>
  <main id="outside"><p id="outside-text">content</p></main>`;

// The commands the script sent, by name.
const sent: string[] = [];

beforeAll(() => {
  // The script acts only in the origin it is made for: this document's.
  const tool = path.join(path.dirname(shellBinary), 'corvane_bridge_script');
  const script = execFileSync(tool, [window.location.origin, 'test-key'], { encoding: 'utf8' });
  window.fetch = ((url: string) => {
    sent.push(decodeURIComponent(new URL(url).pathname.slice(1)));
    return Promise.resolve({ status: 200, text: () => Promise.resolve('null') });
  }) as typeof fetch;
  new Function(script)();
});

beforeEach(() => {
  document.body.innerHTML = FIXTURE;
  sent.length = 0;
});

function fire(id: string, type: string, init: MouseEventInit): MouseEvent {
  const event = new MouseEvent(type, { bubbles: true, cancelable: true, ...init });
  document.getElementById(id)!.dispatchEvent(event);
  return event;
}

// Left out of the sent list: only the window commands matter here.
const windowCommands = () => sent.filter((c) => c.startsWith('window:'));

describe('the drag-region marking', () => {
  // id pressed, and whether it moves the window (and a double click on it maximises).
  const cases: [string, boolean, string][] = [
    ['header', true, 'the deep region itself'],
    ['logo', true, 'a plain descendant of the deep region'],
    ['name', true, 'the product name'],
    ['suffix', true, 'a descendant two levels down'],
    ['theme-btn', false, 'a button marked false inside the deep region'],
    ['theme-icon', false, 'the icon inside that button'],
    ['unmarked-btn-label', false, 'inside an unmarked button of the deep region'],
    ['link-text', false, 'inside a link of the deep region'],
    ['input', false, 'an input of the deep region'],
    ['no-drag-text', false, 'inside an element marked false'],
    ['strip-in-no-drag', true, 'an empty marking nested in a false one'],
    ['strip-in-no-drag-text', false, 'a descendant of that empty marking'],
    ['marked-btn', true, 'a button marked itself'],
    ['strip', true, 'the drag strip (empty marking)'],
    ['strip-text', false, 'a descendant of the strip'],
    ['outside-text', false, 'unmarked content'],
  ];

  it.each(cases)('a press that moves on #%s: drags %s (%s)', async (id, drags) => {
    const down = fire(id, 'mousedown', { button: 0, buttons: 1 });
    fire(id, 'mousemove', { button: 0, buttons: 1 });
    fire(id, 'mouseup', { button: 0, buttons: 0 });
    await Promise.resolve();
    expect(windowCommands()).toEqual(drags ? ['window:start_dragging'] : []);
    // A press that drags never starts a text selection; any other keeps the page's own default.
    expect(down.defaultPrevented).toBe(drags);
  });

  it.each(cases)('a double click on #%s: toggles maximise %s (%s)', async (id, drags) => {
    for (const detail of [1, 2]) {
      fire(id, 'mousedown', { button: 0, buttons: 1, detail });
      fire(id, 'mouseup', { button: 0, buttons: 0, detail });
      fire(id, 'click', { button: 0, detail });
    }
    fire(id, 'dblclick', { button: 0, detail: 2 });
    await Promise.resolve();
    expect(windowCommands()).toEqual(drags ? ['window:toggle_maximize'] : []);
  });

  it('moves nothing on a click without motion, or on a secondary-button press that moves', async () => {
    fire('name', 'mousedown', { button: 0, buttons: 1 });
    fire('name', 'mouseup', { button: 0, buttons: 0 });
    fire('name', 'mousemove', { button: 0, buttons: 0 });
    fire('name', 'mousedown', { button: 2, buttons: 2 });
    fire('name', 'mousemove', { button: 0, buttons: 2 });
    await Promise.resolve();
    expect(windowCommands()).toEqual([]);
  });
});
