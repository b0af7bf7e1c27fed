// The dialogs' hook for sending worked time (see time_submit.ts).
import { useEffect, useRef, useState } from 'preact/hooks';
import { applyTimer, showError } from '../core/actions';
import { brixApi } from '../core/brix_api';
import { beginSubmission, endSubmission } from '../core/session';
import { createTimeSubmitter, type TimeSubmitDeps, type TimeSubmitState, type TimeSubmitter } from './time_submit';

export type { Step } from './time_submit';

const pageDeps: Omit<TimeSubmitDeps, 'onChange'> = {
  submit: (entries) => brixApi.submit(entries),
  applyTimer,
  beginSubmission: (itemIds) => beginSubmission(itemIds),
  endSubmission,
  showError,
};

export interface TimeSubmit extends TimeSubmitState {
  run: TimeSubmitter['run'];
}

export function useTimeSubmit(deps: Omit<TimeSubmitDeps, 'onChange'> = pageDeps): TimeSubmit {
  const [state, setState] = useState<TimeSubmitState>({ sending: false, error: null });
  const submitter = useRef<TimeSubmitter | null>(null);
  if (submitter.current === null) submitter.current = createTimeSubmitter({ ...deps, onChange: setState });
  useEffect(() => () => submitter.current?.detach(), []);
  return { ...state, run: submitter.current.run };
}
