// "Odeslat tento úkol": sends part or all of one request's time to the
// worklogs, keeping the rest running or finishing the request; with nothing to
// send it discards the request.
import { useState } from 'preact/hooks';
import { removeByTno } from '../core/actions';
import { formatDuration } from '../core/duration';
import { getViewState, useViewState } from '../core/store';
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
import { useTimeSubmit } from '../kit/useTimeSubmit';
import { finishEntry, finishFigures } from './send_logic';

export interface FinishDialogProps {
  id: string;
  onClose: () => void;
  onCal: (id: string) => void;
  bare?: boolean;
}

const ellipsis = { overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' } as const;

export function FinishDialog({ id, onClose, onCal, bare = false }: FinishDialogProps) {
  // The names are taken once: the header keeps them after the request leaves the timer.
  const [names] = useState(() => {
    const row = getViewState().requests.find((r) => r.id === id);
    return row ? { project: row.project, desc: row.desc } : null;
  });
  const [touched, setTouched] = useState(false);
  const [amount, setAmount] = useState(0);
  const [note, setNote] = useState('');
  const submit = useTimeSubmit();
  const state = useViewState();
  if (!names) return null;

  const row = state.requests.find((r) => r.id === id);
  const figures = finishFigures(row, touched, amount);
  const { sending } = submit;
  const setSent = (seconds: number): void => {
    setTouched(true);
    setAmount(seconds);
  };

  const sendKeeping = (): void => {
    if (!row) return;
    submit.run([finishEntry(id, figures.toSend, false, descriptionField(note))], undefined, onClose);
  };
  const sendMain = (): void => {
    if (!row) {
      onClose();
      return;
    }
    if (figures.toSend >= 1) {
      submit.run([finishEntry(id, figures.toSend, true, descriptionField(note))], undefined, onClose);
      return;
    }
    const tno = row.tno;
    submit.run([], () => removeByTno(tno), onClose);
  };

  return (
    <ModalShell onClose={onClose} width={460} bare={bare} name="finish" view="FinishDialog">
      <DialogHeader title="Odeslat tento úkol" onClose={onClose} />
      <div style={{ padding: 15, overflowY: 'auto' }}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 10, marginBottom: 14 }}>
          <div style={{ flex: 1, minWidth: 0 }}>
            <div data-part="project" style={{ ...ellipsis, fontSize: 13, fontWeight: 600 }}>
              {names.project}
            </div>
            <div data-part="desc" style={{ ...ellipsis, fontSize: 11, color: 'var(--text2)' }}>
              {names.desc}
            </div>
          </div>
          <button type="button" data-part="days" style={daysChipStyle} title="Rozložení do dní" onClick={() => onCal(id)}>
            <CalendarIcon />
            {figures.days} dní
          </button>
        </div>
        <div style={{ display: 'flex', alignItems: 'baseline', gap: 10 }}>
          <span
            style={{
              fontSize: 10,
              fontWeight: 600,
              letterSpacing: '.06em',
              textTransform: 'uppercase',
              color: 'var(--text3)',
            }}
          >
            Odeslat na požadavek
          </span>
          <span
            data-part="percent"
            style={{ marginLeft: 'auto', fontSize: 11, color: 'var(--text3)', fontVariantNumeric: 'tabular-nums' }}
          >
            {figures.percent}%
          </span>
          <span
            data-part="amount"
            style={{
              fontFamily: 'var(--mono)',
              fontSize: 30,
              fontWeight: 600,
              letterSpacing: '-.02em',
              color: 'var(--accent)',
            }}
          >
            {formatDuration(figures.toSend)}
          </span>
        </div>
        <input
          type="range"
          data-part="slider"
          min={0}
          max={figures.unlogged}
          step={1}
          value={figures.toSend}
          style={{ width: '100%', height: 18, margin: '8px 0', accentColor: 'var(--accent)' }}
          onInput={(event) => setSent(Number(event.currentTarget.value))}
        />
        <div
          style={{ display: 'flex', alignItems: 'center', gap: 10, fontSize: 10.5, color: 'var(--text3)', marginBottom: 14 }}
        >
          <span data-part="unlogged">nezalog. {formatDuration(figures.unlogged)}</span>
          <span data-part="discarded" style={{ marginLeft: 'auto' }}>
            zahodí se {formatDuration(figures.discarded)}
          </span>
          <button
            type="button"
            data-action="zero"
            style={{ ...secondaryButtonStyle, padding: '5px 10px', fontSize: 10.5 }}
            onClick={() => setSent(0)}
          >
            Vynulovat
          </button>
        </div>
        <NoteField value={note} onChange={setNote} disabled={sending} />
        {submit.error && (
          <div data-part="error" style={{ fontSize: 11, color: 'var(--danger)', marginTop: 10 }}>
            {submit.error}
          </div>
        )}
        <div style={{ display: 'flex', gap: 8, marginTop: 14 }}>
          <button
            type="button"
            style={{ ...secondaryButtonStyle, padding: '9px 14px' }}
            disabled={sending}
            onClick={onClose}
          >
            Zrušit
          </button>
          {figures.toSend > 0 && (
            <button
              type="button"
              data-action="send"
              style={{ ...outlineButtonStyle, padding: '9px 14px' }}
              disabled={sending}
              onClick={sendKeeping}
            >
              {sending ? 'Odesílám…' : 'Odeslat'}
            </button>
          )}
          <button
            type="button"
            data-action="main"
            style={{ ...primaryButtonStyle, padding: 9, flex: 1 }}
            disabled={sending}
            onClick={sendMain}
          >
            {sending ? 'Odesílám…' : figures.toSend > 0 ? 'Odeslat a ukončit' : 'Zahodit'}
          </button>
        </div>
      </div>
    </ModalShell>
  );
}
