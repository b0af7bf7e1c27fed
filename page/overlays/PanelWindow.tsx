// Placeholder until the panel window's view is built: it names itself and shows
// the mirrored connection state and the number of requests.
import { useViewState } from '../core/store';

export function PanelWindow() {
  const state = useViewState();
  return (
    <div data-view="PanelWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      PanelWindow · <span data-connection={state.connection}>{state.connection}</span> ·{' '}
      <span data-requests={state.requests.length}>{state.requests.length}</span>
    </div>
  );
}
