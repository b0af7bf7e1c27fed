// A throw-away certificate authority and a server certificate for 127.0.0.1,
// made with the openssl command at start, so TLS clients can be tested with
// real verification against a CA file they are given.
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

const caConfig = `[req]
distinguished_name = dn
prompt = no
x509_extensions = v3_ca
[dn]
CN = brix stand-in test CA
[v3_ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
`;

const serverRequestConfig = `[req]
distinguished_name = dn
prompt = no
[dn]
CN = 127.0.0.1
`;

const serverExtensions = `basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1,IP:::1,DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
`;

async function openssl(args, cwd) {
  try {
    await run('openssl', args, { cwd });
  } catch (e) {
    throw new Error(`openssl ${args[0]} failed: ${(e.stderr || e.message).trim()}`);
  }
}

/**
 * Makes the CA and the server certificate in a new private temporary folder.
 * The CA's key is deleted once it has signed, so nothing else can be issued.
 * @returns {Promise<{dir: string, caFile: string, key: Buffer, cert: Buffer, remove: () => Promise<void>}>}
 */
export async function createTestCa() {
  const dir = await mkdtemp(join(tmpdir(), 'brix-standin-ca-'));
  try {
    await writeFile(join(dir, 'ca.cnf'), caConfig);
    await writeFile(join(dir, 'server.cnf'), serverRequestConfig);
    await writeFile(join(dir, 'server.ext'), serverExtensions);
    const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
    await openssl(['req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '30', '-config', 'ca.cnf'], dir);
    await openssl(['req', '-new', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-config', 'server.cnf'], dir);
    await openssl(
      ['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-set_serial', `0x${Date.now().toString(16)}`,
        '-days', '30', '-extfile', 'server.ext', '-out', 'server.pem'],
      dir,
    );
    await rm(join(dir, 'ca.key'));
    return {
      dir,
      caFile: join(dir, 'ca.pem'),
      key: await readFile(join(dir, 'server.key')),
      cert: await readFile(join(dir, 'server.pem')),
      remove: () => rm(dir, { recursive: true, force: true }),
    };
  } catch (e) {
    await rm(dir, { recursive: true, force: true });
    throw e;
  }
}
