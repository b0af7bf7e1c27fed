// Placeholder until the main window's view is built.
import { StateSummary } from '../kit/StateSummary';

export function MainWindow() {
  return <StateSummary view="MainWindow" />;
}
