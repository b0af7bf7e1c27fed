#pragma once
// The script every page gets before its own scripts run: the command channel
// (`__CHRONODECK_IPC__`) and the opener's link handling.
namespace chronodeck::platform::gtk {

inline constexpr const char* kBridgeScript = R"JS((() => {
  if (window.__CHRONODECK_IPC__) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.chronodeck;
  if (!channel) return;
  const ipc = {
    invoke(cmd, args) {
      return channel.postMessage(JSON.stringify({ cmd: String(cmd), args: args === undefined ? {} : args }))
        .then((raw) => {
          const answer = JSON.parse(raw);
          if (answer.ok) return answer.value;
          throw answer.error;
        });
    },
    onEvent: null,
    beforeShow: null,
  };
  Object.defineProperty(window, '__CHRONODECK_IPC__', { value: ipc, writable: false, configurable: false });

  // Links that ask for a new browsing context open in the desktop's browser.
  document.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const a = e.composedPath().find((el) => el instanceof HTMLAnchorElement);
    if (!a || !a.href) return;
    if (a.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try { url = new URL(a.href); } catch { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    e.preventDefault();
    ipc.invoke('plugin:opener|open_url', { url: a.href }).catch(() => {});
  });
})();)JS";

// Runs in a page to deliver one event; `e` and `p` are passed as arguments, never spliced in.
inline constexpr const char* kDeliverEventScript =
    "const ipc = window.__CHRONODECK_IPC__; if (ipc && ipc.onEvent) ipc.onEvent(e, JSON.parse(p), p);";

// The same for several events at once: the native side appends one call per
// event, on its numbered arguments, and the closing brace.
inline constexpr const char* kDeliverEventsScriptStart =
    "const ipc = window.__CHRONODECK_IPC__; if (ipc && ipc.onEvent) {";

// Runs in a hidden page just before its window is mapped; the page's step
// resolves once what the window shows is current (see PageReadyCall). The
// engine may report a page loaded before its module scripts have run, which
// set the step: the call waits for the document's load, which follows them.
inline constexpr const char* kBeforeShowScript =
    "if (document.readyState !== 'complete')"
    "  await new Promise((loaded) => window.addEventListener('load', loaded, { once: true }));"
    "const ipc = window.__CHRONODECK_IPC__;"
    "return ipc && typeof ipc.beforeShow === 'function' ? ipc.beforeShow() : null;";

}  // namespace chronodeck::platform::gtk
