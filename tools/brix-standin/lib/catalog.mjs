// The tasks brix knows, by node id: what a "start" command can put on the
// timer. Every task that appears in the work overview, the timer or the work
// logs is known.

export class Catalog {
  constructor() {
    this.tasks = new Map();
  }

  register({ node, requirement, solved = false, priority = null }) {
    this.tasks.set(node.id, { node: { ...node }, requirement: { ...requirement }, solved, priority });
  }

  registerWork(work) {
    for (const p of work.plan) this.register(p.task);
    for (const w of work.helpdesk) this.register(w);
  }

  lookup(nodeId) {
    return this.tasks.get(nodeId);
  }

  clear() {
    this.tasks.clear();
  }
}
