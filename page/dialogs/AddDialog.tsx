// "Přidat požadavek": starts tasks in the brix timer, by a typed or pasted
// task number, or from the plan and helpdesk lists the server offers.
import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { showError, startTask } from '../core/actions';
import { brixApi, type WorkOverview } from '../core/brix_api';
import { statusOf } from '../core/brix_errors';
import { relativeDayLabel, today, weekdayDateLabel } from '../core/dates';
import { useSettings } from '../core/settings';
import { trimmedText } from '../core/values';
import { useViewState } from '../core/store';
import { dialogCloseStyle } from '../kit/dialog_styles';
import { DialogHeader } from '../kit/DialogHeader';
import { ModalShell } from '../kit/ModalShell';
import { useSignIn } from '../kit/use_sign_in';
import { WarningCard } from '../kit/WarningCard';
import {
  extractTaskNumber,
  nodeIdOfTaskNumber,
  offeredLists,
  scrollTargetDate,
  timerRowOf,
  timerRowsByTno,
  type OfferedTask,
  type PlanGroup,
} from './add_logic';
import { SearchIcon } from './add_icons';
import { OfferedTaskRow } from './OfferedTaskRow';

export interface AddDialogProps {
  onClose: () => void;
  bare?: boolean;
}

export const workNotOfferedText = 'Tenhle brix plán a helpdesk Chronodecku ještě nenabízí – „Znám číslo" funguje.';
export const workLoadFailedText = 'Plán a helpdesk se z brixu nepodařilo načíst.';
export const numberNotFoundText = 'V textu se nepodařilo najít číslo úkolu (Txxxxx).';
export const startFailedText = 'Úkol se nepodařilo spustit.';

type Style = JSX.CSSProperties;

// The header keeps its height when the lists below fill the dialog.
const headerStyle: Style = { flexShrink: 0 };
const emptyPaneStyle: Style = { fontSize: 11, color: 'var(--text3)', textAlign: 'center', padding: '22px 10px' };

function startFailure(error: unknown): string {
  return error instanceof Error && error.message ? error.message : startFailedText;
}

export function AddDialog({ onClose, bare = false }: AddDialogProps) {
  const signIn = useSignIn();
  const { loggedIn } = signIn;
  if (loggedIn !== true) {
    return (
      <ModalShell onClose={onClose} width={460} bare={bare} fill={bare} name="add" view="AddDialog">
        <DialogHeader title="Přidat požadavek" dragRegion={bare} style={headerStyle} onClose={onClose} />
        <div style={{ padding: 16, display: 'flex', flexDirection: 'column', gap: 12 }}>
          {loggedIn === null ? (
            <div data-part="connecting" style={{ textAlign: 'center', fontSize: 12, color: 'var(--text3)', padding: '14px 4px' }}>
              Připojuji se k brixu…
            </div>
          ) : (
            <>
              <WarningCard
                title="Nejsi přihlášený do brixu"
                desc="Úkoly se spouštějí ve stopkách brixu – nejdřív se přihlas."
                error={signIn.error}
                actionLabel={signIn.busy ? 'Čekám na prohlížeč…' : 'Přihlásit se'}
                actionTitle="Otevře přihlášení do brixu v prohlížeči"
                onAction={() => void signIn.login()}
                busy={signIn.busy}
              />
              <div style={{ fontSize: 11, color: 'var(--text3)', lineHeight: 1.5 }}>
                Po přihlášení se tu objeví tvoje úkoly z plánu a helpdesku a půjde je aktivovat.
              </div>
            </>
          )}
        </div>
      </ModalShell>
    );
  }
  return <SignedInAddDialog onClose={onClose} bare={bare} />;
}

function SignedInAddDialog({ onClose, bare }: { onClose: () => void; bare: boolean }) {
  const state = useViewState();
  const settings = useSettings();
  const [overview, setOverview] = useState<WorkOverview | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [search, setSearch] = useState('');
  const [number, setNumber] = useState('');
  const [startingByNumber, setStartingByNumber] = useState(false);
  const [startingIds, setStartingIds] = useState<ReadonlySet<number>>(new Set());
  const [startError, setStartError] = useState<string | null>(null);
  // Guards read before any re-render: a second Enter or click in the same task must see them.
  const numberStart = useRef(false);
  const listStarts = useRef(new Set<number>());
  const mounted = useRef(true);
  const planList = useRef<HTMLDivElement>(null);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  // Mounted only while signed in, so this loads once per sign-in within the dialog's life.
  useEffect(() => {
    let current = true;
    setLoadError(null);
    brixApi.work().then(
      (answer) => {
        if (current) setOverview(answer);
      },
      (error: unknown) => {
        if (current) setLoadError(statusOf(error) === 404 ? workNotOfferedText : workLoadFailedText);
      },
    );
    return () => {
      current = false;
    };
  }, []);

  // Bring the nearest plan day into view once per overview.
  useEffect(() => {
    if (!overview || overview.plan.length === 0) return;
    const date = scrollTargetDate(overview, today());
    const frame = requestAnimationFrame(() => {
      const list = planList.current;
      const group = list?.querySelector<HTMLElement>(`[data-plan-date="${date}"]`);
      if (!list || !group) return;
      const listBox = list.getBoundingClientRect();
      const groupBox = group.getBoundingClientRect();
      list.scrollTop += groupBox.top - listBox.top - (list.clientHeight - group.clientHeight) / 2;
    });
    return () => cancelAnimationFrame(frame);
  }, [overview]);

  const todayText = today();
  const lists = offeredLists(overview, state.requests, search, todayText);
  const byTno = timerRowsByTno(state.requests);

  // A start that ends after the dialog closed must not close the window's next dialog; its failure goes to the owner.
  const reportLate = (error: unknown): void => showError(startFailure(error));

  const startByNumber = (): void => {
    const input = trimmedText(number);
    if (!input || numberStart.current) return;
    const tno = extractTaskNumber(input);
    if (!tno) {
      setStartError(numberNotFoundText);
      return;
    }
    setStartError(null);
    numberStart.current = true;
    setStartingByNumber(true);
    startTask(nodeIdOfTaskNumber(tno), false).then(
      () => {
        numberStart.current = false;
        if (!mounted.current) return;
        setNumber('');
        onClose();
      },
      (error: unknown) => {
        numberStart.current = false;
        if (!mounted.current) return reportLate(error);
        setStartError(startFailure(error));
        setStartingByNumber(false);
      },
    );
  };

  const startFromList = (task: OfferedTask, solo: boolean): void => {
    if (listStarts.current.has(task.nodeId)) return;
    setStartError(null);
    listStarts.current.add(task.nodeId);
    setStartingIds(new Set(listStarts.current));
    startTask(task.nodeId, solo)
      .catch((error: unknown) => {
        if (mounted.current) setStartError(startFailure(error));
        else reportLate(error);
      })
      .finally(() => {
        listStarts.current.delete(task.nodeId);
        if (mounted.current) setStartingIds(new Set(listStarts.current));
      });
  };

  const onPaste = (event: ClipboardEvent): void => {
    const found = extractTaskNumber(event.clipboardData?.getData('text/plain') ?? '');
    if (!found) return;
    event.preventDefault();
    setNumber(found);
  };

  const numberBlocked = trimmedText(number) === undefined || startingByNumber;
  const waiting = !overview && !loadError;
  const planEmptyText = waiting
    ? 'Načítám…'
    : search !== ''
      ? 'Nic neodpovídá hledání'
      : overview && !overview.planAvailable
        ? 'Plán teď brix nenabízí'
        : 'Žádné naplánované úkoly';
  const helpdeskEmptyText = waiting ? 'Načítám…' : search !== '' ? 'Nic neodpovídá hledání' : 'Vše aktivováno';

  const row = (task: OfferedTask, estimate?: string | null) => (
    <OfferedTaskRow
      key={`${task.nodeId}`}
      task={task}
      fields={settings.appFields}
      estimate={estimate}
      timerRow={timerRowOf(task, byTno)}
      starting={startingIds.has(task.nodeId)}
      onStart={(solo) => startFromList(task, solo)}
    />
  );

  return (
    <ModalShell onClose={onClose} width={860} bare={bare} fill={bare} name="add" view="AddDialog">
      <DialogHeader
        title="Přidat požadavek"
        subtitle="tvoje úkoly · z plánu a helpdesku v brixu"
        dragRegion={bare}
        style={headerStyle}
        onClose={onClose}
      />
      <div
        style={{
          display: 'flex',
          flexWrap: 'wrap',
          alignItems: 'center',
          gap: 10,
          padding: '12px 15px',
          background: 'var(--surface2)',
          borderBottom: '1px solid var(--border)',
          flexShrink: 0,
        }}
      >
        <span style={{ fontSize: 10, fontWeight: 600, textTransform: 'uppercase', color: 'var(--text3)' }}>Znám číslo</span>
        <input
          type="text"
          data-part="number"
          value={number}
          placeholder="T123456"
          title="Můžeš vložit i celý text nebo odkaz — číslo Txxxxx se z něj vytáhne"
          disabled={startingByNumber}
          style={fieldStyle({ width: 120, fontFamily: 'var(--mono)', fontSize: 12 })}
          onInput={(event) => setNumber(event.currentTarget.value)}
          onPaste={onPaste}
          onKeyDown={(event) => {
            if (event.key === 'Enter') startByNumber();
          }}
        />
        <button
          type="button"
          data-action="add-number"
          title="Přidat úkol do stopek brixu a spustit (k ostatním aktivním)"
          disabled={numberBlocked}
          onClick={startByNumber}
          style={{
            fontSize: 12,
            fontWeight: 700,
            padding: '7px 12px',
            borderRadius: 'var(--radiusSm)',
            border: 'none',
            background: 'var(--accent)',
            color: 'var(--accentFg)',
            opacity: numberBlocked ? 0.5 : 1,
            cursor: numberBlocked ? 'not-allowed' : 'pointer',
          }}
        >
          {startingByNumber ? 'Spouštím…' : 'Přidat & aktivovat'}
        </button>
        <span style={{ flex: 1, minWidth: 240, display: 'flex', alignItems: 'center', gap: 6, ...fieldStyle({}) }}>
          <SearchIcon />
          <input
            type="text"
            data-part="search"
            value={search}
            placeholder="Hledat v úkolech — filtruje oba panely…"
            style={{ flex: 1, minWidth: 0, border: 'none', outline: 'none', background: 'transparent', color: 'var(--text)', font: 'inherit', fontSize: 12 }}
            onInput={(event) => setSearch(event.currentTarget.value)}
          />
          {search !== '' && (
            <button type="button" title="Zrušit hledání" style={{ ...dialogCloseStyle, marginLeft: 0, width: 20, height: 20, fontSize: 11 }} onClick={() => setSearch('')}>
              ✕
            </button>
          )}
        </span>
        {(startError ?? loadError) && (
          <div data-part="error" style={{ flexBasis: '100%', fontSize: 10.5, color: 'var(--danger)' }}>
            {startError ?? loadError}
          </div>
        )}
      </div>
      <div style={{ display: 'flex', ...(bare ? { flex: 1, minHeight: 0 } : { height: 440 }) }}>
        <Pane title="Plán" count={lists.planCount} hint="seskupeno dle dne" listRef={planList} name="plan">
          {lists.planGroups.length === 0 ? (
            <div style={emptyPaneStyle}>{planEmptyText}</div>
          ) : (
            lists.planGroups.map((group) => (
              <PlanDay key={group.date} group={group} todayText={todayText}>
                {group.entries.map((entry) => row(entry.task, entry.estimate))}
              </PlanDay>
            ))
          )}
        </Pane>
        <div style={{ width: 1, background: 'var(--border)' }} />
        <Pane title="Helpdesk" count={lists.helpdesk.length} hint="na jedné hromadě · bez plánu na čas" name="helpdesk">
          {lists.helpdesk.length === 0 ? <div style={emptyPaneStyle}>{helpdeskEmptyText}</div> : lists.helpdesk.map((task) => row(task))}
        </Pane>
      </div>
    </ModalShell>
  );
}

function fieldStyle(extra: Style): Style {
  return {
    padding: '6px 9px',
    borderRadius: 'var(--radiusSm)',
    border: '1px solid var(--border2)',
    background: 'var(--surface)',
    color: 'var(--text)',
    boxSizing: 'border-box',
    ...extra,
  };
}

interface PaneProps {
  title: string;
  count: number;
  hint: string;
  name: string;
  listRef?: preact.RefObject<HTMLDivElement>;
  children: preact.ComponentChildren;
}

function Pane({ title, count, hint, name, listRef, children }: PaneProps) {
  return (
    <div data-pane={name} style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 8, padding: '10px 15px 6px' }}>
        <span style={{ fontSize: 12, fontWeight: 700 }}>{title}</span>
        <span
          data-part="count"
          style={{ fontSize: 10, fontWeight: 700, padding: '1px 6px', borderRadius: 8, background: 'var(--surface3)', color: 'var(--text2)' }}
        >
          {count}
        </span>
        <span style={{ fontSize: 10.5, color: 'var(--text3)' }}>{hint}</span>
      </div>
      <div ref={listRef} style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: '4px 15px 12px', display: 'flex', flexDirection: 'column', gap: 5 }}>
        {children}
      </div>
    </div>
  );
}

function PlanDay({ group, todayText, children }: { group: PlanGroup; todayText: string; children: preact.ComponentChildren }) {
  const marked = group.mark !== 'other';
  const isToday = group.mark === 'today';
  return (
    <div data-plan-date={group.date} data-mark={group.mark} style={{ display: 'flex', flexDirection: 'column', gap: 5 }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: 7, marginTop: 6, fontSize: 11 }}>
        {isToday && <span style={{ width: 7, height: 7, borderRadius: '50%', background: 'var(--accent)' }} />}
        <span style={{ fontWeight: 600, color: marked ? 'var(--accent)' : 'var(--text)' }}>{weekdayDateLabel(group.date)}</span>
        <span
          style={{
            fontWeight: isToday ? 700 : 400,
            color: isToday ? 'var(--accent)' : marked ? 'var(--text2)' : 'var(--text3)',
          }}
        >
          {relativeDayLabel(group.date, todayText)}
        </span>
        <span style={{ flex: 1, height: 1, background: marked ? 'var(--accentDim)' : 'var(--border)' }} />
      </div>
      {children}
    </div>
  );
}
