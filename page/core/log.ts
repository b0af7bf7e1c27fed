// The page's log: every line goes to the console and, when the page runs inside
// the desktop program, to the native log file as well.

export type LogLevel = 'info' | 'warn' | 'error';

/** Text of one logged value; never throws. */
function logText(value: unknown): string {
  if (value instanceof Error) {
    return value.stack ? `${value.message}\n${value.stack}` : String(value.message);
  }
  if (typeof value === 'string') return value;
  try {
    // undefined, functions and symbols have no JSON text; fall back to their string form.
    const json = JSON.stringify(value);
    if (json !== undefined) return json;
  } catch {
    // circular structures and BigInt values
  }
  try {
    return String(value);
  } catch {
    // objects without a prototype have no string conversion
    return Object.prototype.toString.call(value);
  }
}

/**
 * Joins logged values into one line: an error gives its message, a line break and
 * its stack; a text stays as it is; anything else gives its JSON text, or its
 * string form when it has none. The parts are joined with single blanks.
 */
export function joinLogArgs(args: readonly unknown[]): string {
  return args.map(logText).join(' ');
}

/**
 * Sends one line to the native log at `level` ("error", "warn", anything else is info).
 * Failures (module load, the command, a page outside the program) are swallowed:
 * the line has reached the console already.
 */
export async function forwardLog(level: string, args: readonly unknown[]): Promise<void> {
  try {
    // Loaded on demand so the log interface stays out of the main bundle's start-up.
    const bridge = await import('../platform/log_bridge');
    const message = joinLogArgs(args);
    if (level === 'error') await bridge.error(message);
    else if (level === 'warn') await bridge.warn(message);
    else await bridge.info(message);
  } catch {
    // nothing more can be done for this line
  }
}

function write(level: LogLevel, args: unknown[]): void {
  try {
    console[level](...args);
  } catch {
    // a console that throws must not break the caller
  }
  void forwardLog(level, args);
}

export function logInfo(...args: unknown[]): void {
  write('info', args);
}

export function logWarn(...args: unknown[]): void {
  write('warn', args);
}

export function logError(...args: unknown[]): void {
  write('error', args);
}
