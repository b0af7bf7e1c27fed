// The native log's page interface. Loaded on demand by the page's log functions,
// so it is built as a chunk of its own.
import { invoke } from './ipc';

// The native log's scale: trace 1, debug 2, info 3, warn 4, error 5.
const levelInfo = 3;
const levelWarn = 4;
const levelError = 5;

/** The first stack frame outside this module: where the line was logged from, as far as the engine tells. */
function callerLocation(): string {
  const frames = (new Error().stack ?? '')
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line.startsWith('at ') || line.includes('@'));
  const own = frames[0] ? frameFile(frames[0]) : '';
  const caller = frames.find((frame) => frameFile(frame) !== own);
  return caller?.replace(/^at /, '') ?? '';
}

/** The script address of one stack frame, without its line and column. */
function frameFile(frame: string): string {
  const match = /(?:[a-z][a-z0-9+.-]*:\/\/|\/)[^\s()]*/i.exec(frame);
  return match ? match[0].replace(/(?::\d+){1,2}$/, '') : frame;
}

function log(level: number, message: string): Promise<void> {
  return invoke<void>('plugin:log|log', { level, message, location: callerLocation() });
}

export function info(message: string): Promise<void> {
  return log(levelInfo, message);
}

export function warn(message: string): Promise<void> {
  return log(levelWarn, message);
}

export function error(message: string): Promise<void> {
  return log(levelError, message);
}
