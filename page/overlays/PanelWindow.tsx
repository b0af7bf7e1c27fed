// Placeholder until the panel window's view is built.
import { StateSummary } from '../kit/StateSummary';

export function PanelWindow() {
  return <StateSummary view="PanelWindow" />;
}
