#include "shell/bridge/bridge_script.hpp"

#include "shell/bridge/ipc_protocol.hpp"
#include "shell/bridge/raw_body_handover.hpp"

namespace corvane::shell::bridge {

namespace {

// Placeholders: @ORIGIN@, @KEY@, @KEY_HEADER@, @RAW_FN@.
constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  if (window.location.origin !== '@ORIGIN@' || window.top !== window || window.__CORVANE__) return;
  const key = '@KEY@';
  // The web-process extension's hand-over for byte bodies, when the shell has it; taken off
  // the window so that only this script holds it.
  const rawTransport = typeof window['@RAW_FN@'] === 'function' ? window['@RAW_FN@'] : null;
  delete window['@RAW_FN@'];

  const channels = new Map();
  let nextChannelId = 1;
  class Channel {
    #id = nextChannelId++;
    #next = 0;
    #early = new Map();
    constructor(onmessage) {
      this.onmessage = typeof onmessage === 'function' ? onmessage : () => {};
      channels.set(this.#id, this);
    }
    get id() { return this.#id; }
    toJSON() { return { __corvaneChannel: this.#id }; }
    // Messages may be evaluated out of order; hand them on strictly by number.
    _receive(seq, message) {
      this.#early.set(seq, message);
      while (this.#early.has(this.#next)) {
        const m = this.#early.get(this.#next);
        this.#early.delete(this.#next);
        this.#next += 1;
        try { this.onmessage(m); } catch (e) { console.error(e); }
      }
    }
  }

  // The key travels only through these, taken before any page script could replace them.
  const send = window.fetch.bind(window);
  const stringify = JSON.stringify;

  function settle(status, text) {
    if (status < 200 || status > 299) throw text;
    return text === '' ? null : JSON.parse(text);
  }

  // The caller's headers as a plain object, with the transport's own fields on top.
  function headerFields(options, contentType) {
    const fields = {};
    new Headers(options && options.headers ? options.headers : {})
      .forEach((value, name) => { fields[name] = value; });
    fields['content-type'] = contentType;
    fields['@KEY_HEADER@'] = key;
    return fields;
  }

  async function invoke(cmd, args, options) {
    const path = '/' + encodeURIComponent(String(cmd));
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      const fields = headerFields(options, 'application/octet-stream');
      if (rawTransport) {
        const bytes = args instanceof ArrayBuffer
          ? args : new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
        return new Promise((resolve, reject) => {
          rawTransport(bytes, path, stringify(fields), (status, text) => {
            try { resolve(settle(status, text)); } catch (e) { reject(e); }
          });
        });
      }
      return post(path, args, fields);
    }
    const body = stringify(args === undefined || args === null ? {} : args);
    return post(path, body, headerFields(options, 'application/json'));
  }

  async function post(path, body, headers) {
    const response = await send('ipc://localhost' + path, {
      method: 'POST', body, headers, cache: 'no-store',
    });
    return settle(response.status, await response.text());
  }

  async function listen(event, handler) {
    const channel = new Channel((m) => handler(m));
    const id = await invoke('event:listen', { event, handler: channel });
    return () => invoke('event:unlisten', { event, id });
  }

  const api = {
    invoke,
    Channel,
    listen,
    emit: (event, payload) => invoke('event:emit', { event, payload: payload === undefined ? null : payload }),
    __deliver(id, seq, message) {
      const channel = channels.get(id);
      if (channel) channel._receive(seq, message);
    },
  };
  Object.defineProperty(window, '__CORVANE__', { value: Object.freeze(api), enumerable: false });

  // Links that would open a new window go to the system's handler instead.
  const external = new Set(['http:', 'https:', 'mailto:', 'tel:']);
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.altKey || e.metaKey) return;
    const a = e.target instanceof Element ? e.target.closest('a[href]') : null;
    if (!a) return;
    let url;
    try { url = new URL(a.href, window.location.href); } catch { return; }
    if (!external.has(url.protocol)) return;
    if (!(a.target === '_blank' || e.ctrlKey || e.shiftKey)) return;
    e.preventDefault();
    invoke('opener:open_url', { url: url.href }).catch((err) => console.error(err));
  });

  // Elements marked data-corvane-drag-region move the window once the pointer moves with the
  // primary button held, so a click moves nothing and both clicks of a double click reach the
  // page; a double click maximises or restores. The nearest marked element at or above the
  // pressed one decides: "false" never drags, "deep" drags from anywhere inside it, and any
  // other marking (the empty one) drags from the marked element itself only. Controls inside a
  // region keep their own presses unless they are marked themselves.
  const dragAttribute = 'data-corvane-drag-region';
  const control =
    'a[href], button, input, select, textarea, summary, label, [contenteditable=""], ' +
    '[contenteditable="true"], [role="button"], [role="link"], [role="menuitem"]';
  const onDragRegion = (e) => {
    const pressed = e.target instanceof Element ? e.target : null;
    let insideControl = false;
    for (let el = pressed; el; el = el.parentElement) {
      const marking = el.getAttribute(dragAttribute);
      if (marking !== null) {
        if (marking === 'false') return false;
        if (el === pressed) return true;
        return marking === 'deep' && !insideControl;
      }
      if (el.matches(control)) insideControl = true;
    }
    return false;
  };
  let pressedOnRegion = false;
  window.addEventListener('mousedown', (e) => {
    pressedOnRegion = e.button === 0 && onDragRegion(e);
    if (pressedOnRegion) e.preventDefault();
  });
  window.addEventListener('mouseup', () => { pressedOnRegion = false; });
  window.addEventListener('mousemove', (e) => {
    if (!pressedOnRegion) return;
    pressedOnRegion = false;
    if ((e.buttons & 1) === 0) return;
    // Refused when the button came up before the shell saw the call: nothing is to move then.
    invoke('window:start_dragging').catch(() => {});
  });
  window.addEventListener('dblclick', (e) => {
    if (e.button !== 0 || !onDragRegion(e)) return;
    e.preventDefault();
    invoke('window:toggle_maximize').catch((err) => console.error(err));
  });
})();
)JS";

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size())) {
    s.replace(pos, from.size(), to);
  }
}

}  // namespace

std::string bridge_script(std::string_view invoke_key, std::string_view page_origin) {
  std::string s(kScript);
  replace_all(s, "@ORIGIN@", page_origin);
  replace_all(s, "@KEY_HEADER@", kInvokeKeyHeader);
  replace_all(s, "@RAW_FN@", kRawBodyFunction);
  replace_all(s, "@KEY@", invoke_key);
  return s;
}

}  // namespace corvane::shell::bridge
