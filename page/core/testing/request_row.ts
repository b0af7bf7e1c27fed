// Test support: a request row of the view state with plain defaults.
import type { RequestRow } from '../timer_types';

export function requestRow(id: string, held: number, patch: Partial<RequestRow> = {}): RequestRow {
  return {
    id,
    tno: `T${id}`,
    project: `Projekt ${id}`,
    desc: `Požadavek ${id}`,
    task: '',
    held,
    logged: 0,
    days: [{ date: '2026-12-14', weight: 1 }],
    status: 'paused',
    url: '',
    solved: false,
    ...patch,
  };
}
