// A recording stand-in for page/platform in unit tests: commands answer from
// handlers the test sets, every call and emitted event is kept in order. Core
// code that takes the host as a dependency gets `fakePlatform.module`.
import type { PageHost } from '../../platform';

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

type CommandHandler = (args: Record<string, unknown>) => unknown;
type EventHandler = (payload: unknown) => void;

export class FakePlatform {
  insideFramework = true;
  readonly calls: RecordedCall[] = [];
  readonly emitted: Array<{ event: string; payload: unknown }> = [];
  private readonly commands = new Map<string, CommandHandler>();
  private readonly listeners = new Map<string, Set<EventHandler>>();

  /** Sets the answer of a command; a thrown value becomes the rejection. */
  on(cmd: string, handler: CommandHandler): void {
    this.commands.set(cmd, handler);
  }

  callsOf(cmd: string): RecordedCall[] {
    return this.calls.filter((c) => c.cmd === cmd);
  }

  reset(): void {
    this.insideFramework = true;
    this.calls.length = 0;
    this.emitted.length = 0;
    this.commands.clear();
    this.listeners.clear();
    this.on('plugin:app|version', () => __APP_VERSION__);
  }

  /** Delivers an event to this page's listeners, as the native side would. */
  deliver(event: string, payload: unknown): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  readonly module = {
    get insideFramework(): boolean {
      return fake.insideFramework;
    },
    invoke: async (cmd: string, args: Record<string, unknown> = {}): Promise<unknown> => {
      fake.calls.push({ cmd, args });
      const handler = fake.commands.get(cmd);
      if (!handler) throw `fake: no answer for ${cmd}`;
      return handler(args);
    },
    listen: async (event: string, handler: EventHandler): Promise<() => void> => {
      let set = fake.listeners.get(event);
      if (!set) fake.listeners.set(event, (set = new Set()));
      set.add(handler);
      return () => set.delete(handler);
    },
    emit: async (event: string, payload: unknown = null): Promise<void> => {
      fake.emitted.push({ event, payload });
      fake.deliver(event, payload);
    },
    emitTo: async (): Promise<void> => undefined,
    displaysChangedEvent: 'vx:displays-changed',
    /** The same calls as one value, as the core takes the host. */
    get pageHost(): PageHost {
      return fake.module;
    },
  };
}

const fake = new FakePlatform();
fake.reset();

export const fakePlatform = fake;
