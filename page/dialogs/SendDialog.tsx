// "Odeslat do worklogů": sends the unlogged time of the timer's requests to the
// worklogs in one submission; what an included request does not send is discarded.
import type { JSX } from 'preact';
import { useState } from 'preact/hooks';
import { removeByTno, setAbsolute } from '../core/actions';
import { formatDuration } from '../core/duration';
import { getViewState, totalUnlogged, useViewState } from '../core/store';
import type { RequestRow } from '../core/timer_types';
import { CalendarIcon } from '../kit/CalendarIcon';
import {
  daysChipStyle,
  outlineButtonStyle,
  primaryButtonStyle,
  secondaryButtonStyle,
} from '../kit/dialog_styles';
import { DialogHeader } from '../kit/DialogHeader';
import { ModalShell } from '../kit/ModalShell';
import { descriptionField, NoteField } from '../kit/NoteField';
import { rowColor } from '../kit/row_color';
import { useTimeSubmit, type Step } from '../kit/useTimeSubmit';
import { DistributionBar } from './DistributionBar';
import {
  editOf,
  planSend,
  rowAmount,
  sendRows,
  sendTotals,
  toggleAllIncluded,
  zeroIncluded,
  type SendRowEdit,
} from './send_logic';

export interface SendDialogProps {
  onClose: () => void;
  onCal: (id: string) => void;
  bare?: boolean;
}

type Style = JSX.CSSProperties;

const checkboxStyle: Style = { width: 15, height: 15, margin: 0, accentColor: 'var(--accent)', cursor: 'pointer', flex: 'none' };
const ellipsis: Style = { overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' };
const footerButton: Style = { padding: '8px 16px', minWidth: 176, textAlign: 'center' };

export function SendDialog({ onClose, onCal, bare = false }: SendDialogProps) {
  const state = useViewState();
  const [edits, setEdits] = useState<Record<string, SendRowEdit>>({});
  const [note, setNote] = useState('');
  const submit = useTimeSubmit();
  const { sending } = submit;

  const rows = sendRows(state);
  const totals = sendTotals(rows, edits);
  const editRow = (id: string, change: Partial<SendRowEdit>): void =>
    setEdits((was) => ({ ...was, [id]: { ...editOf(was, id), ...change } }));

  const send = (pairs: Array<[string, number]>, finish: boolean, close: Step): void => {
    const plan = planSend(pairs, getViewState().requests, finish, descriptionField(note));
    const clear = (): void => {
      for (const row of plan.toClear) {
        if (finish) removeByTno(row.tno);
        else setAbsolute(row.id, 0);
      }
    };
    submit.run(plan.entries, clear, close);
  };
  const sendIncluded = (finish: boolean): void =>
    send(
      rows.filter((row) => editOf(edits, row.id).include).map((row) => [row.id, rowAmount(row, edits)]),
      finish,
      onClose,
    );

  return (
    <ModalShell onClose={onClose} width={800} bare={bare} name="send" view="SendDialog">
      <DialogHeader title="Odeslat do worklogů" onClose={onClose} />
      <div style={{ padding: 15, flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <DistributionBar s={state} total={totalUnlogged(state)} />
        <div
          data-part="totals"
          style={{ display: 'flex', justifyContent: 'space-between', fontSize: 10.5, color: 'var(--text3)', marginBottom: 12 }}
        >
          <span>
            k odeslání <b style={{ color: 'var(--accent)' }}>{formatDuration(totals.toSend)}</b>
          </span>
          <span>
            zahodí se <b style={{ color: 'var(--danger)' }}>{formatDuration(totals.discarded)}</b>
          </span>
        </div>
        <NoteField value={note} onChange={setNote} disabled={sending} />
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, margin: '12px 0 8px', fontSize: 12 }}>
          <label style={{ display: 'flex', alignItems: 'center', gap: 8, cursor: 'pointer' }}>
            <input
              type="checkbox"
              data-part="include-all"
              style={checkboxStyle}
              checked={totals.allIncluded}
              onChange={() => setEdits((was) => toggleAllIncluded(rows, was))}
            />
            Zahrnout vše
          </label>
          <button
            type="button"
            data-action="zero"
            style={{ ...secondaryButtonStyle, marginLeft: 'auto', padding: '6px 11px', fontSize: 11 }}
            onClick={() => setEdits((was) => zeroIncluded(rows, was))}
          >
            Vynulovat
          </button>
        </div>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 6 }}>
          {rows.map((row) => (
            <SendRowBox
              key={row.id}
              row={row}
              color={rowColor(state.requests.indexOf(row))}
              edit={editOf(edits, row.id)}
              amount={rowAmount(row, edits)}
              sending={sending}
              onEdit={(change) => editRow(row.id, change)}
              onCal={() => onCal(row.id)}
              onSend={(finish) => send([[row.id, rowAmount(row, edits)]], finish, undefined)}
            />
          ))}
        </div>
      </div>
      {submit.error && (
        <div
          data-part="error"
          style={{
            color: 'var(--danger)',
            fontSize: 11,
            padding: '8px 15px',
            background: 'var(--surface2)',
            borderTop: '1px solid var(--border)',
          }}
        >
          {submit.error}
        </div>
      )}
      <div
        data-part="footer"
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 8,
          padding: '13px 15px',
          background: 'var(--surface2)',
          borderTop: '1px solid var(--border)',
          fontSize: 12,
        }}
      >
        <span data-part="summary" style={{ color: 'var(--text2)' }}>
          Odešle se <b style={{ fontFamily: 'var(--mono)' }}>{formatDuration(totals.toSend)}</b> · {totals.includedCount}{' '}
          požadavků
        </span>
        <span style={{ marginLeft: 'auto', display: 'flex', gap: 8 }}>
          <button type="button" style={secondaryButtonStyle} disabled={sending} onClick={onClose}>
            Zrušit
          </button>
          <button
            type="button"
            data-action="send"
            style={{ ...outlineButtonStyle, ...footerButton }}
            disabled={sending}
            onClick={() => sendIncluded(false)}
          >
            {sending ? 'Odesílám…' : 'Odeslat'}
          </button>
          <button
            type="button"
            data-action="send-finish"
            style={{ ...primaryButtonStyle, ...footerButton, border: '1px solid var(--accent)' }}
            disabled={sending}
            onClick={() => sendIncluded(true)}
          >
            {sending ? 'Odesílám…' : 'Odeslat a ukončit'}
          </button>
        </span>
      </div>
    </ModalShell>
  );
}

interface SendRowBoxProps {
  row: RequestRow;
  color: string;
  edit: SendRowEdit;
  amount: number;
  sending: boolean;
  onEdit: (change: Partial<SendRowEdit>) => void;
  onCal: () => void;
  onSend: (finish: boolean) => void;
}

function SendRowBox({ row, color, edit, amount, sending, onEdit, onCal, onSend }: SendRowBoxProps) {
  const rowButton: Style = {
    ...secondaryButtonStyle,
    padding: '4px 10px',
    fontSize: 10.5,
    opacity: edit.include ? 1 : 0.5,
    whiteSpace: 'nowrap',
  };
  return (
    <div
      data-row={row.id}
      style={{
        padding: '9px 11px',
        borderRadius: 'var(--radiusSm)',
        background: 'var(--surface2)',
        border: '1px solid var(--border)',
        opacity: edit.include ? 1 : 0.5,
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: 10 }}>
        <input
          type="checkbox"
          data-part="include"
          style={checkboxStyle}
          checked={edit.include}
          onChange={() => onEdit({ include: !edit.include })}
        />
        <span style={{ width: 9, height: 9, borderRadius: '50%', background: color, flex: 'none' }} />
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ ...ellipsis, fontSize: 12, fontWeight: 600 }}>{row.project}</div>
          <div style={{ ...ellipsis, fontSize: 10.5, color: 'var(--text2)' }}>{row.desc}</div>
        </div>
        <span style={{ fontSize: 10.5, color: 'var(--text3)', whiteSpace: 'nowrap' }}>
          celkem{' '}
          <span style={{ fontFamily: 'var(--mono)', color: row.status === 'active' ? 'var(--text)' : 'var(--text3)' }}>
            {formatDuration(row.held)}
          </span>
        </span>
        <button type="button" data-part="days" style={daysChipStyle} title="Rozložení do dní" onClick={onCal}>
          <CalendarIcon />
          {row.days.length} dní
        </button>
        <span
          data-part="amount"
          style={{
            fontFamily: 'var(--mono)',
            fontSize: 14,
            fontWeight: 600,
            color: 'var(--accent)',
            width: 70,
            textAlign: 'right',
            flex: 'none',
          }}
        >
          {formatDuration(amount)}
        </span>
        <span style={{ display: 'flex', flexDirection: 'column', gap: 4 }}>
          <button
            type="button"
            data-action="row-send"
            style={rowButton}
            disabled={!edit.include || sending}
            onClick={() => onSend(false)}
          >
            Odeslat
          </button>
          <button
            type="button"
            data-action="row-send-finish"
            style={rowButton}
            disabled={!edit.include || sending}
            onClick={() => onSend(true)}
          >
            Odeslat a ukončit
          </button>
        </span>
      </div>
      <div style={{ display: 'flex', alignItems: 'center', gap: 10, marginTop: 6 }}>
        <input
          type="range"
          data-part="slider"
          min={0}
          max={row.held}
          step={1}
          value={amount}
          disabled={!edit.include}
          style={{ flex: 1, accentColor: 'var(--accent)' }}
          onInput={(event) => onEdit({ touched: true, amount: Number(event.currentTarget.value) })}
        />
        <span style={{ fontSize: 9.5, color: 'var(--danger)', width: 90, textAlign: 'right' }}>
          zahodí {formatDuration(row.held - amount)}
        </span>
      </div>
    </div>
  );
}
