#include "shell/bridge/bridge_script.hpp"

#include "shell/bridge/ipc_protocol.hpp"

namespace corvane::shell::bridge {

namespace {

// Placeholders: @ORIGIN@, @KEY@, @KEY_HEADER@.
constexpr std::string_view kScript = R"JS((() => {
  'use strict';
  if (window.location.origin !== '@ORIGIN@' || window.top !== window || window.__CORVANE__) return;
  const key = '@KEY@';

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

  async function invoke(cmd, args, options) {
    const headers = new Headers(options && options.headers ? options.headers : {});
    let body;
    if (args instanceof ArrayBuffer || ArrayBuffer.isView(args)) {
      body = args;
      headers.set('Content-Type', 'application/octet-stream');
    } else {
      body = JSON.stringify(args === undefined || args === null ? {} : args);
      headers.set('Content-Type', 'application/json');
    }
    headers.set('@KEY_HEADER@', key);
    const response = await fetch('ipc://localhost/' + encodeURIComponent(String(cmd)), {
      method: 'POST', body, headers, cache: 'no-store',
    });
    const text = await response.text();
    if (!response.ok) throw text;
    return text === '' ? null : JSON.parse(text);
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

  // Elements marked data-corvane-drag-region move the window; a double click maximises.
  window.addEventListener('mousedown', (e) => {
    if (e.button !== 0 || !(e.target instanceof Element)) return;
    if (!e.target.hasAttribute('data-corvane-drag-region')) return;
    e.preventDefault();
    const cmd = e.detail === 2 ? 'window:toggle_maximize' : 'window:start_dragging';
    invoke(cmd).catch((err) => console.error(err));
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
  replace_all(s, "@KEY@", invoke_key);
  return s;
}

}  // namespace corvane::shell::bridge
