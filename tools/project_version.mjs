// The program's version is written once, in CMakeLists.txt's project() line.
// The page build (vite.config.ts) and the JavaScript tests read it from there.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** The version in a CMakeLists.txt text's `project(chronodeck VERSION x.y.z ...)`. */
export function versionOfProject(cmakeText) {
  const match = /^\s*project\s*\(\s*chronodeck\s+VERSION\s+(\d+\.\d+\.\d+)[\s)]/im.exec(cmakeText);
  if (!match) throw new Error('CMakeLists.txt names no project(chronodeck VERSION x.y.z)');
  return match[1];
}

/** The version of the program this tree builds, e.g. "3.1.0". */
export const projectVersion = versionOfProject(readFileSync(fileURLToPath(new URL('../CMakeLists.txt', import.meta.url)), 'utf8'));
