#!/usr/bin/env node
// The test browser's program (see browser_standin.mjs): records the address,
// then, unless held, loads it and follows its redirects.
import { appendFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';

const [address] = process.argv.slice(2);
const dir = process.env.CHRONODECK_TEST_BROWSER_DIR;
if (dir && address) {
  appendFileSync(join(dir, 'opened.txt'), `${address}\n`);
  if (!existsSync(join(dir, 'hold'))) {
    try {
      const answer = await fetch(address, { redirect: 'follow' });
      await answer.text();
    } catch (error) {
      appendFileSync(join(dir, 'errors.txt'), `${address}: ${error}\n`);
    }
  }
}
