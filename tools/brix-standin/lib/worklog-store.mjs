// The user's work logs: what the work-log endpoint lists by date range.

export class WorklogStore {
  constructor() {
    this.items = [];
    this.nextId = 1;
  }

  replace(items) {
    this.items = [];
    this.nextId = 1;
    for (const item of items) this.add(item);
  }

  add({ date, seconds, description = null, node, requirement }) {
    const item = { id: this.nextId++, date, seconds, description, node: { ...node }, requirement: { ...requirement } };
    this.items.push(item);
    return item;
  }

  /** Items whose date lies in [from, to], newest day first, then newest entry first. */
  range(from, to) {
    return this.items
      .filter((i) => i.date >= from && i.date <= to)
      .sort((a, b) => (a.date === b.date ? b.id - a.id : a.date < b.date ? 1 : -1))
      .map((i) => ({ ...i, node: { ...i.node }, requirement: { ...i.requirement } }));
  }
}
