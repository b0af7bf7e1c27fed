// The main window: totals, banners, the resolution cards, every request row,
// the worked history and the window menu. A mirror of the owner's state; every
// change is an owner action.
import type { JSX } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { commitAwayDays, commitIdleDays, commitPauseDays, removeByTno, togglePause } from '../core/actions';
import { auth, type UserInfo } from '../core/auth';
import { today } from '../core/dates';
import { formatDuration } from '../core/duration';
import { requestReconnect, signOut } from '../core/session';
import { activeUnlogged, awayTotal, emitEvent, idleTotal, pauseTotal, totalUnlogged, useViewState } from '../core/store';
import type { DayMap, RequestRow } from '../core/view_state';
import { dialogCloseStyle } from '../kit/dialog_styles';
import { useStartedOnce } from '../kit/before_show';
import { sectionLabelStyle, sectionRuleStyle } from '../kit/section_styles';
import { timerStatus } from '../kit/timer_status';
import { currentWindow, dragRegionMouseDown, insideFramework, invoke } from '../platform';
import { cardsShown } from './card_model';
import { DayEditor } from './DayEditor';
import { HistoryList } from './HistoryList';
import { DocumentIcon, GearIcon, PersonIcon, PowerIcon, SignOutIcon } from './icons';
import { MainOverlays, type MainOverlayState } from './MainOverlays';
import { MainRequestRow } from './MainRequestRow';
import { MainUpdateSlot } from './MainUpdateSlot';
import { cardDayMaps, dayCount, rowGroups, signInErrorText, userLabel, windowTitle } from './main_model';
import { appVersion, openLogFromMenu, quitFromMenu } from './menu_commands';
import { useMainWindowGeometry } from './main_geometry';
import { AwayCard, awayColor, IdleCard, PauseCard, pauseColor, SnoozeCard } from './ResolutionCards';
import { RowContextMenu, type RowMenuTarget } from './RowContextMenu';
import { StatusBanners } from './StatusBanners';

type DayEditorKind = 'idle' | 'away' | 'pause';

const dayEditorHint = 'uprav nebo smaž čas u jednotlivých dní';
const dayEditors: Record<DayEditorKind, { title: string; color: string; commit: (days: DayMap) => void }> = {
  idle: { title: 'Nečinnost po dnech', color: 'var(--idle)', commit: commitIdleDays },
  away: { title: 'Mimo PC po dnech', color: awayColor, commit: commitAwayDays },
  pause: { title: 'Pauza po dnech', color: pauseColor, commit: commitPauseDays },
};

/** How long the log toast stays. */
const toastMs = 5_000;

function SectionCaption({ text }: { text: string }) {
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 8, margin: '16px 0 8px' }}>
      <span style={{ ...sectionLabelStyle, whiteSpace: 'nowrap' }}>{text}</span>
      <span style={sectionRuleStyle} />
    </div>
  );
}

const headerButton: JSX.CSSProperties = {
  ...dialogCloseStyle,
  marginLeft: 0,
  display: 'inline-flex',
  alignItems: 'center',
  justifyContent: 'center',
};

const menuItem: JSX.CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: 9,
  width: '100%',
  padding: '8px 12px',
  fontSize: 12,
  border: 'none',
  background: 'transparent',
  color: 'var(--text)',
  cursor: 'pointer',
  textAlign: 'left',
};

function MenuItem(props: { item: string; title?: string; icon: JSX.Element; danger?: boolean; onClick: () => void; children: string }) {
  const [hover, setHover] = useState(false);
  const tint = props.danger ? 'rgba(255,93,93,.14)' : 'var(--surface3)';
  return (
    <button
      type="button"
      data-menu-item={props.item}
      title={props.title}
      style={{ ...menuItem, color: props.danger ? 'var(--danger)' : menuItem.color, background: hover ? tint : 'transparent' }}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      onClick={props.onClick}
    >
      {props.icon}
      {props.children}
    </button>
  );
}

const summaryButton: JSX.CSSProperties = {
  fontSize: 12,
  fontWeight: 600,
  padding: '8px 13px',
  borderRadius: 'var(--radiusSm)',
  cursor: 'pointer',
};

export function MainWindow() {
  const s = useViewState();
  const [overlays, setOverlays] = useState<MainOverlayState>({ send: false, finishRow: null, calendarRow: null });
  const [editingRow, setEditingRow] = useState<string | null>(null);
  const [menuOpen, setMenuOpen] = useState(false);
  const [version, setVersion] = useState('');
  const [user, setUser] = useState<UserInfo | null>(null);
  // An object per message, so the same text set again starts its own 5 s.
  const [toast, setToast] = useState<{ text: string } | null>(null);
  const [dayEditor, setDayEditor] = useState<DayEditorKind | null>(null);
  const [menuTarget, setMenuTarget] = useState<RowMenuTarget | null>(null);
  const [signingIn, setSigningIn] = useState(false);
  const [signInError, setSignInError] = useState<string | null>(null);
  const signInRunning = useRef(false);

  useMainWindowGeometry();

  // The user and the version of the title and the header, asked once at mount;
  // a page loaded by the window's first show has them in its first frame.
  useStartedOnce(() =>
    Promise.all([
      (async () => {
        await auth.trySilent().catch(() => null);
        setUser(await auth.refreshUser().catch(() => null));
      })(),
      appVersion().then(setVersion),
    ]),
  );

  const label = userLabel(user);
  useEffect(() => {
    if (!insideFramework) return;
    void currentWindow().setTitle(windowTitle(version, label)).catch(() => undefined);
  }, [version, label]);

  useEffect(() => {
    if (toast === null) return;
    const timer = setTimeout(() => setToast(null), toastMs);
    return () => clearTimeout(timer);
  }, [toast]);

  const onSignIn = useCallback(async () => {
    if (signInRunning.current) return;
    signInRunning.current = true;
    setSigningIn(true);
    setSignInError(null);
    try {
      setUser(await auth.ensureAuthenticated());
      requestReconnect();
    } catch (err) {
      setSignInError(signInErrorText(err));
    } finally {
      signInRunning.current = false;
      setSigningIn(false);
    }
  }, []);

  // Escape closes what lies on top: the day editor, the calendar, a dialog, a menu, the total editor.
  const closeTop = (): boolean => {
    if (dayEditor) setDayEditor(null);
    else if (overlays.calendarRow !== null) setOverlays((o) => ({ ...o, calendarRow: null }));
    else if (overlays.finishRow !== null) setOverlays((o) => ({ ...o, finishRow: null }));
    else if (overlays.send) setOverlays((o) => ({ ...o, send: false }));
    else if (menuTarget) setMenuTarget(null);
    else if (menuOpen) setMenuOpen(false);
    else if (editingRow !== null) setEditingRow(null);
    else return false;
    return true;
  };
  const closeTopRef = useRef(closeTop);
  closeTopRef.current = closeTop;
  useEffect(() => {
    const onKey = (event: KeyboardEvent): void => {
      if (event.key === 'Escape' && closeTopRef.current()) event.preventDefault();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  const runMenu = (action: () => void): void => {
    setMenuOpen(false);
    action();
  };

  const status = timerStatus(s);
  const total = totalUnlogged(s);
  const { active, paused } = rowGroups(s.requests);
  const maps = cardDayMaps(s, today());
  const shown = cardsShown(s);

  const onMenu = (event: MouseEvent, row: RequestRow): void => {
    event.preventDefault();
    setMenuTarget({ tno: row.tno, held: row.held ?? 0, x: event.clientX, y: event.clientY });
  };

  const renderRow = ({ row, index }: { row: RequestRow; index: number }) => (
    <MainRequestRow
      key={row.id}
      r={row}
      total={total}
      index={index}
      onFinish={(id) => setOverlays((o) => ({ ...o, finishRow: id }))}
      onCal={(id) => setOverlays((o) => ({ ...o, calendarRow: id }))}
      editing={editingRow === row.id}
      onEdit={setEditingRow}
      onMenu={onMenu}
    />
  );

  return (
    <div
      data-view="MainWindow"
      style={{
        height: '100%',
        display: 'flex',
        flexDirection: 'column',
        background: 'var(--surface-solid)',
        borderRadius: 'var(--radius)',
        overflow: 'hidden',
        position: 'relative',
        color: 'var(--text)',
      }}
    >
      <div
        data-header
        onMouseDown={(event) => dragRegionMouseDown(event as unknown as MouseEvent)}
        style={{
          height: 'var(--headH)',
          flex: 'none',
          display: 'flex',
          alignItems: 'center',
          gap: 9,
          padding: '0 8px 0 12px',
          background: 'var(--surface2)',
          borderBottom: '1px solid var(--border)',
          userSelect: 'none',
          cursor: 'default',
        }}
      >
        <span style={{ width: 11, height: 11, borderRadius: 3, background: 'var(--accent)', flex: 'none' }} />
        <span style={{ fontSize: 12, fontWeight: 700 }}>Chronodeck</span>
        {version && (
          <span data-version style={{ fontSize: 10.5, color: 'var(--text3)' }}>
            v{version}
          </span>
        )}
        <span data-counts style={{ fontSize: 11, color: 'var(--text2)' }}>
          {`${active.length} aktivní · ${paused.length} pozastavené`}
        </span>
        <div data-header-right style={{ marginLeft: 'auto', display: 'flex', alignItems: 'center', gap: 4, position: 'relative' }}>
          {label && (
            <span
              data-user
              style={{
                display: 'inline-flex',
                alignItems: 'center',
                gap: 5,
                maxWidth: 170,
                fontSize: 11,
                color: 'var(--text2)',
                marginRight: 4,
              }}
            >
              <PersonIcon />
              <span style={{ overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{label}</span>
            </span>
          )}
          <button
            type="button"
            data-menu-button
            title="Více"
            style={{ ...headerButton, background: menuOpen ? 'var(--surface3)' : 'transparent' }}
            onClick={() => setMenuOpen((open) => !open)}
          >
            ⋮
          </button>
          <button
            type="button"
            data-hide
            title="Skrýt do lišty (aplikace běží dál)"
            style={headerButton}
            onClick={() => void currentWindow().hide().catch(() => undefined)}
          >
            ✕
          </button>
          {menuOpen && (
            <div
              data-window-menu
              style={{
                position: 'absolute',
                right: 0,
                top: 'calc(100% + 6px)',
                minWidth: 184,
                zIndex: 91,
                background: 'var(--surface-solid)',
                border: '1px solid var(--border2)',
                borderRadius: 'var(--radiusSm)',
                boxShadow: 'var(--shadow)',
                overflow: 'hidden',
              }}
            >
              <MenuItem
                item="settings"
                title="Otevřít nastavení (displej, motiv, spouštění…)"
                icon={<GearIcon />}
                onClick={() => runMenu(() => void invoke('show_settings').catch(() => undefined))}
              >
                Nastavení
              </MenuItem>
              <div style={{ height: 1, background: 'var(--border)' }} />
              <MenuItem
                item="log"
                title="Otevřít soubor s logem aplikace (Chronodeck.log)"
                icon={<DocumentIcon />}
                onClick={() =>
                  runMenu(() =>
                    void openLogFromMenu().then((text) => {
                      if (text !== null) setToast({ text });
                    }),
                  )
                }
              >
                Otevřít log
              </MenuItem>
              <div style={{ height: 1, background: 'var(--border)' }} />
              <MenuItem
                item="sign-out"
                icon={<SignOutIcon />}
                onClick={() => runMenu(() => void signOut().then(() => setUser(null), () => undefined))}
              >
                Odhlásit se
              </MenuItem>
              <div style={{ height: 1, background: 'var(--border)' }} />
              <MenuItem item="quit" icon={<PowerIcon />} danger onClick={() => runMenu(() => void quitFromMenu().catch(() => undefined))}>
                Ukončit aplikaci
              </MenuItem>
            </div>
          )}
          {!menuOpen && toast !== null && (
            <div
              data-toast
              style={{
                position: 'absolute',
                right: 0,
                top: 'calc(100% + 6px)',
                maxWidth: 300,
                width: 'max-content',
                zIndex: 91,
                fontSize: 11,
                padding: '7px 10px',
                background: 'var(--surface-solid)',
                border: '1px solid var(--border2)',
                borderRadius: 'var(--radiusSm)',
                color: 'var(--danger)',
                boxShadow: 'var(--shadow)',
              }}
            >
              {toast.text}
            </div>
          )}
        </div>
      </div>

      <div data-body style={{ flex: 1, overflowY: 'auto', padding: 16 }}>
        <StatusBanners
          s={s}
          onSignIn={() => void onSignIn()}
          onCancelSignIn={() => void auth.cancel().catch(() => undefined)}
          signingIn={signingIn}
          signInError={signInError}
        />
        <MainUpdateSlot />

        <div data-summary style={{ display: 'flex', flexWrap: 'wrap', alignItems: 'flex-end', gap: 14, marginBottom: 16 }}>
          <div>
            <div style={sectionLabelStyle}>Nezalogovaný čas</div>
            <div style={{ display: 'flex', alignItems: 'baseline', gap: 10 }}>
              <span
                data-total
                title="Celkem nezalogováno — aktivní i pozastavené požadavky"
                style={{ fontFamily: 'var(--mono)', fontSize: 42, fontWeight: 600, lineHeight: 1.1 }}
              >
                {formatDuration(total)}
              </span>
              <span
                data-active-total
                title="Z toho jen právě aktivní (běžící) požadavky"
                style={{ fontFamily: 'var(--mono)', fontSize: 15, color: 'var(--accent)' }}
              >
                ({formatDuration(activeUnlogged(s))})
              </span>
              <span
                data-status-chip
                style={{
                  fontSize: 11,
                  fontWeight: 600,
                  padding: '3px 9px',
                  borderRadius: 999,
                  color: status.color,
                  background: status.paused ? 'rgba(255,93,93,.16)' : 'var(--accentDim)',
                }}
              >
                {status.label}
              </span>
            </div>
          </div>
          <div style={{ marginLeft: 'auto', display: 'flex', gap: 8 }}>
            <button
              type="button"
              data-add
              title="Spustit úkol z plánu, helpdesku nebo podle čísla"
              style={{ ...summaryButton, border: '1px solid var(--border2)', background: 'transparent', color: 'var(--text)' }}
              onClick={() => void emitEvent('open-add', null).catch(() => undefined)}
            >
              + Přidat požadavek
            </button>
            <button
              type="button"
              data-toggle-pause
              disabled={status.pauseDisabled}
              style={{
                ...summaryButton,
                border: status.paused ? 'none' : '1px solid var(--border2)',
                background: status.paused ? 'var(--danger)' : 'transparent',
                color: status.paused ? '#fff' : 'var(--text)',
                opacity: status.pauseDisabled ? 0.45 : 1,
                cursor: status.pauseDisabled ? 'default' : 'pointer',
              }}
              onClick={togglePause}
            >
              {status.paused ? 'Pokračovat' : 'Pauza'}
            </button>
            <button
              type="button"
              data-send
              style={{ ...summaryButton, border: 'none', background: 'var(--accent)', color: 'var(--accentFg)', fontWeight: 700 }}
              onClick={() => setOverlays((o) => ({ ...o, send: true }))}
            >
              Odeslat čas
            </button>
          </div>
        </div>

        {shown.snooze && <SnoozeCard s={s} />}
        {shown.pause && (
          <PauseCard
            pause={pauseTotal(s)}
            live={status.paused}
            canAdd={active.length > 0}
            dayCount={dayCount(maps.pause)}
            onEdit={() => setDayEditor('pause')}
          />
        )}
        {shown.idle && <IdleCard idle={idleTotal(s)} dayCount={dayCount(maps.idle)} onEdit={() => setDayEditor('idle')} />}
        {shown.away && <AwayCard away={awayTotal(s)} dayCount={dayCount(maps.away)} onEdit={() => setDayEditor('away')} />}

        <MainOverlays.Distribution s={s} total={total} />

        <SectionCaption text="Aktivní · sbírá čas" />
        {active.length > 0 ? (
          active.map(renderRow)
        ) : (
          <div data-no-active style={{ fontSize: 11, color: 'var(--text3)' }}>
            Žádné aktivní požadavky.
          </div>
        )}
        {paused.length > 0 && (
          <>
            <SectionCaption text="Pozastavené · čas se neloguje, lze odeslat" />
            {paused.map(renderRow)}
          </>
        )}

        <SectionCaption text="Odpracováno" />
        <HistoryList s={s} />
      </div>

      {menuOpen && <div data-menu-cover style={{ position: 'fixed', inset: 0, zIndex: 90 }} onClick={() => setMenuOpen(false)} />}

      {menuTarget && (
        <RowContextMenu
          target={menuTarget}
          onRemove={() => {
            removeByTno(menuTarget.tno);
            setMenuTarget(null);
          }}
          onClose={() => setMenuTarget(null)}
        />
      )}
      <MainOverlays.Dialogs state={overlays} setState={setOverlays} />
      {dayEditor && (
        <DayEditor
          title={dayEditors[dayEditor].title}
          hint={dayEditorHint}
          color={dayEditors[dayEditor].color}
          days={maps[dayEditor]}
          onConfirm={dayEditors[dayEditor].commit}
          onClose={() => setDayEditor(null)}
        />
      )}
    </div>
  );
}
