// The page's only door to the native side: commands, events, windows and displays.
// Views and the core import from here and nowhere else, so tests can replace it.
export { insideFramework, invoke, listen, emit, emitJson, emitTo, pageHost, setBeforeShow, type PageHost } from './ipc';
export * from './windows';
export * from './displays';
