// Open live-event streams (server-sent events) and what is pushed into them.

const knownTopics = new Set(['timer', 'worklogs']);

/** One server-sent event; a data text with line breaks becomes several data lines. */
export function formatEvent(name, data) {
  if (/[\r\n]/.test(name)) throw new Error('event name must not contain a line break');
  const dataText = typeof data === 'string' ? data : JSON.stringify(data ?? {});
  const lines = dataText.split(/\r\n|\r|\n/).map((l) => `data: ${l}\n`);
  return `event: ${name}\n${lines.join('')}\n`;
}

export class EventHub {
  constructor({ keepAliveMs }) {
    this.keepAliveMs = keepAliveMs;
    this.streams = new Map();
    this.nextId = 1;
    this.resetConfig();
  }

  /** How the next streams are greeted: device attachment and refused topics. */
  resetConfig() {
    // afterReady: an event name ("reconnect", "reauth") sent to every stream right after its greeting.
    this.config = { attachDevice: true, reason: 'device-refused', denied: [], afterReady: null };
  }

  /**
   * Starts a stream on res and greets it with `ready`.
   * @param {{topics: string[], device: string|null, access: object, scopes: Set<string>}} who
   */
  open(res, { topics, device, access, scopes }) {
    const denied = topics.filter(
      (t) => !knownTopics.has(t) || this.config.denied.includes(t) || (t === 'worklogs' && !scopes.has('worklogs:read')),
    );
    let deviceInfo;
    if (!device) deviceInfo = { attached: false, reason: 'no-device' };
    else if (!this.config.attachDevice) deviceInfo = { attached: false, reason: this.config.reason };
    else if (!scopes.has('timer:write')) deviceInfo = { attached: false, reason: 'insufficient-scope' };
    else deviceInfo = { attached: true, reason: 'attached' };

    const stream = {
      id: this.nextId++,
      res,
      topics: new Set(topics.filter((t) => !denied.includes(t))),
      device,
      attached: deviceInfo.attached,
      access,
      openedAt: new Date().toISOString(),
      timers: [],
    };
    this.streams.set(stream.id, stream);

    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-cache',
      'X-Accel-Buffering': 'no',
    });
    res.write(formatEvent('ready', { denied, device: deviceInfo }));

    // The reader gives up after 60 s without data; comments keep it reading.
    const keepAlive = setInterval(() => res.write(': keep-alive\n'), this.keepAliveMs);
    keepAlive.unref();
    stream.timers.push(() => clearInterval(keepAlive));
    this.scheduleReauth(stream);
    if (this.config.afterReady) res.write(formatEvent(this.config.afterReady, {}));

    res.on('close', () => {
      for (const stop of stream.timers) stop();
      this.streams.delete(stream.id);
    });
    return stream;
  }

  // brix asks a client to re-authenticate when the token it opened the stream with runs out.
  scheduleReauth(stream) {
    const delay = Math.max(0, stream.access.expiresAt - Date.now());
    const timer = setTimeout(() => this.send(stream, 'reauth', {}), Math.min(delay, 2 ** 31 - 1));
    timer.unref();
    stream.timers.push(() => clearTimeout(timer));
  }

  send(stream, name, data) {
    if (stream.res.destroyed || stream.res.writableEnded) return false;
    stream.res.write(formatEvent(name, data));
    return true;
  }

  /** Sends to every open stream, or only to those subscribed to topic. @returns streams reached */
  broadcast(name, data, topic) {
    let count = 0;
    for (const stream of this.streams.values()) {
      if (topic && !stream.topics.has(topic)) continue;
      if (this.send(stream, name, data)) count++;
    }
    return count;
  }

  writeRaw(bytes) {
    let count = 0;
    for (const stream of this.streams.values()) {
      if (stream.res.destroyed || stream.res.writableEnded) continue;
      stream.res.write(bytes);
      count++;
    }
    return count;
  }

  /**
   * Writes `count` events to every open stream as fast as the sockets take
   * them, the names taking turns. @returns streams reached
   */
  flood(names, data, count) {
    const cycle = names.map((name) => formatEvent(name, data)).join('');
    const perCycle = names.length;
    const cycles = Math.max(1, Math.min(Math.ceil(count / perCycle), Math.floor((1 << 20) / cycle.length)));
    const batch = cycle.repeat(cycles);
    const perBatch = cycles * perCycle;
    const events = names.map((name) => formatEvent(name, data));
    let reached = 0;
    for (const stream of this.streams.values()) {
      if (stream.res.destroyed || stream.res.writableEnded) continue;
      reached++;
      let left = count;
      for (; left >= perBatch; left -= perBatch) stream.res.write(batch);
      for (let i = 0; i < left; i++) stream.res.write(events[i % perCycle]);
    }
    return reached;
  }

  /** Tells the streams opened with one of these access tokens to re-authenticate. */
  reauthFor(accessRecords) {
    const tokens = new Set(accessRecords.map((a) => a.token));
    let count = 0;
    for (const stream of this.streams.values()) {
      if (tokens.has(stream.access.token) && this.send(stream, 'reauth', {})) count++;
    }
    return count;
  }

  isAttached(device) {
    for (const stream of this.streams.values()) if (stream.device === device && stream.attached) return true;
    return false;
  }

  list() {
    return [...this.streams.values()].map((s) => ({
      id: s.id,
      topics: [...s.topics],
      device: s.device,
      attached: s.attached,
      openedAt: s.openedAt,
    }));
  }

  /** Ends every open stream cleanly. @returns how many were open */
  closeAll() {
    const count = this.streams.size;
    for (const stream of this.streams.values()) stream.res.end();
    return count;
  }
}
