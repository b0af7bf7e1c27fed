// Encodings of the OAuth sign-in: base64url, random PKCE values and the S256
// code challenge.

export function base64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** base64url of `byteCount` bytes from the random source (48 bytes give 64 characters). */
export function randomBase64Url(byteCount: number, randomBytes: (bytes: Uint8Array) => void): string {
  const bytes = new Uint8Array(byteCount);
  randomBytes(bytes);
  return base64Url(bytes);
}

/** S256 code challenge: base64url of the SHA-256 digest of the verifier's UTF-8 bytes. */
export async function codeChallengeS256(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return base64Url(new Uint8Array(digest));
}
