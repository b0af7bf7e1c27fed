// Placeholder until the main window's view is built: it names itself and shows
// the mirrored connection state and the number of requests.
import { useViewState } from '../core/store';

export function MainWindow() {
  const state = useViewState();
  return (
    <div data-view="MainWindow" style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      MainWindow · <span data-connection={state.connection}>{state.connection}</span> ·{' '}
      <span data-requests={state.requests.length}>{state.requests.length}</span>
    </div>
  );
}
