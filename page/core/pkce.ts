// Encodings of the OAuth sign-in: base64url, random PKCE values and the
// form encoding of queries and token-endpoint bodies.

export function base64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** base64url of `byteCount` cryptographically random bytes (48 bytes give 64 characters). */
export function randomBase64Url(byteCount: number): string {
  const bytes = new Uint8Array(byteCount);
  crypto.getRandomValues(bytes);
  return base64Url(bytes);
}

/** S256 code challenge: base64url of the SHA-256 digest of the verifier's UTF-8 bytes. */
export async function codeChallengeS256(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return base64Url(new Uint8Array(digest));
}

/**
 * application/x-www-form-urlencoded text of the parameters in the given order:
 * a blank becomes "+", every byte but ASCII letters, digits and * - . _ is percent-encoded.
 */
export function formEncode(params: ReadonlyArray<readonly [string, string]>): string {
  return new URLSearchParams(params.map(([k, v]) => [k, v])).toString();
}

/** Form-decodes a query text into a map; a repeated name keeps its first value. */
export function formDecode(query: string): Map<string, string> {
  const result = new Map<string, string>();
  for (const [k, v] of new URLSearchParams(query)) {
    if (!result.has(k)) result.set(k, v);
  }
  return result;
}
