// What the send and finish dialogs compute from the view state and their own
// edits: the amount of each request to send, the totals, the submission
// entries, and the distribution bar's segments and divider drag.
import type { SubmitEntry } from '../core/brix_api_types';
import { boundedPercent } from '../core/percent';
import type { RequestRow } from '../core/timer_types';
import type { ViewState } from '../core/view_state';
import { rowColor } from '../kit/row_color';

/** The send dialog's edit of one row; a row without one has the defaults. */
export interface SendRowEdit {
  include: boolean;
  touched: boolean;
  amount: number;
}

export const defaultSendRowEdit: SendRowEdit = { include: true, touched: false, amount: 0 };

export type SendEdits = Readonly<Record<string, SendRowEdit>>;

/**
 * The amount to send: all the row's time until the user sets an amount, then
 * that amount, never more than the row holds now.
 */
export function amountToSend(held: number, touched: boolean, amount: number): number {
  return touched ? Math.min(amount, held) : held;
}

/** The rows the send dialog lists: requests holding time, in view-state order. */
export function sendRows(state: Pick<ViewState, 'requests'>): RequestRow[] {
  return state.requests.filter((row) => row.status !== 'historical' && row.held > 0);
}

export const editOf = (edits: SendEdits, id: string): SendRowEdit => edits[id] ?? defaultSendRowEdit;

export function rowAmount(row: RequestRow, edits: SendEdits): number {
  const edit = editOf(edits, row.id);
  return amountToSend(row.held, edit.touched, edit.amount);
}

export interface SendTotals {
  toSend: number;
  discarded: number;
  allIncluded: boolean;
  includedCount: number;
}

export function sendTotals(rows: readonly RequestRow[], edits: SendEdits): SendTotals {
  let toSend = 0;
  let discarded = 0;
  let includedCount = 0;
  for (const row of rows) {
    if (!editOf(edits, row.id).include) continue;
    const amount = rowAmount(row, edits);
    toSend += amount;
    discarded += row.held - amount;
    includedCount += 1;
  }
  return { toSend, discarded, allIncluded: includedCount === rows.length, includedCount };
}

/** "Zahrnout vše": everything out when everything is in, else everything in; only rows shown keep an edit. */
export function toggleAllIncluded(rows: readonly RequestRow[], edits: SendEdits): Record<string, SendRowEdit> {
  const include = !sendTotals(rows, edits).allIncluded;
  return Object.fromEntries(rows.map((row) => [row.id, { ...editOf(edits, row.id), include }]));
}

/** "Vynulovat": every included row shown sends nothing; only rows shown keep an edit. */
export function zeroIncluded(rows: readonly RequestRow[], edits: SendEdits): Record<string, SendRowEdit> {
  return Object.fromEntries(
    rows.map((row) => {
      const edit = editOf(edits, row.id);
      return [row.id, edit.include ? { ...edit, touched: true, amount: 0 } : edit];
    }),
  );
}

export interface SendPlan {
  entries: SubmitEntry[];
  /** Rows sending less than a second: cleared (or removed when finishing) once the submission succeeded. */
  toClear: RequestRow[];
}

/**
 * Entries of a send: each (row id, amount) of a row still in the view, a
 * second or more, becomes an entry; smaller amounts are not sent but cleared.
 */
export function planSend(
  pairs: ReadonlyArray<readonly [string, number]>,
  requests: readonly RequestRow[],
  finish: boolean,
  description: { description?: string },
): SendPlan {
  const entries: SubmitEntry[] = [];
  const toClear: RequestRow[] = [];
  for (const [id, seconds] of pairs) {
    const row = requests.find((r) => r.id === id);
    if (!row) continue;
    if (seconds >= 1) entries.push({ itemId: Number(row.id), seconds, finish, ...description });
    else toClear.push(row);
  }
  return { entries, toClear };
}

/** The finish dialog's single entry: the sent part kept running, or sent and finished. */
export function finishEntry(
  id: string,
  seconds: number,
  finish: boolean,
  description: { description?: string },
): SubmitEntry {
  return finish
    ? { itemId: Number(id), seconds, finish: true, ...description }
    : { itemId: Number(id), seconds, keepRemainder: true, ...description };
}

/** The finish dialog's figures for its row (absent: everything 0). */
export function finishFigures(row: RequestRow | undefined, touched: boolean, amount: number) {
  const unlogged = row?.held ?? 0;
  const toSend = amountToSend(unlogged, touched, amount);
  return {
    unlogged,
    days: row?.days.length ?? 0,
    toSend,
    percent: unlogged > 0 ? Math.floor((toSend / unlogged) * 100 + 0.5) : 0,
    discarded: unlogged - toSend,
  };
}

export interface BarSegment {
  row: RequestRow;
  /** Per cent of the bar. */
  left: number;
  width: number;
  color: string;
  opacity: number;
  title: string;
  /** The rounded share with " %", only for segments of 7 % and more. */
  label: string | null;
}

/** The distribution bar's segments: every request that is not historical, sized by its share of `total` (0 to 100 %). */
export function barSegments(state: Pick<ViewState, 'requests'>, total: number): BarSegment[] {
  if (total <= 0) return [];
  const segments: BarSegment[] = [];
  let left = 0;
  state.requests.forEach((row, index) => {
    if (row.status === 'historical') return;
    const width = boundedPercent((row.held * 100) / total);
    segments.push({
      row,
      left,
      width,
      color: rowColor(index),
      opacity: row.status === 'active' ? 1 : 0.4,
      title: [row.project, row.tno, row.desc].join(' - '),
      label: width >= 7 ? `${Math.floor(width + 0.5)} %` : null,
    });
    left += width;
  });
  return segments;
}

/** A divider drag as taken at mouse down. */
export interface DividerDrag {
  barWidth: number;
  leftShare: number;
  pairShare: number;
  startX: number;
}

/** Smallest share of the bar either neighbour keeps while a divider is dragged. */
export const minDragShare = 3;

/**
 * The two neighbours' shares after the pointer moved to `x`, measured from the
 * drag's start; each keeps at least 3 % of the bar. A pair holding less than
 * 6 % cannot give both that much: its divider does not move (null).
 */
export function dragShares(drag: DividerDrag, x: number): { left: number; right: number } | null {
  const high = drag.pairShare - minDragShare;
  if (high < minDragShare) return null;
  const travel = ((x - drag.startX) / drag.barWidth) * 100;
  const left = Math.min(high, Math.max(minDragShare, drag.leftShare + travel));
  return { left, right: drag.pairShare - left };
}
