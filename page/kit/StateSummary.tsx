// Stand-in content for views still to be built: the view's name with the
// mirrored connection state and the number of requests.
import { useViewState } from '../core/store';

export function StateSummary({ view }: { view: string }) {
  const state = useViewState();
  return (
    <div data-view={view} style={{ padding: '4px 12px', background: 'var(--surface)', color: 'var(--text2)', fontSize: 11 }}>
      {view} · <span data-connection={state.connection}>{state.connection}</span> ·{' '}
      <span data-requests={state.requests.length}>{state.requests.length}</span>
    </div>
  );
}
