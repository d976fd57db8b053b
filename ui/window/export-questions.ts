// What an export may ask the user before it writes.
export type ExportQuestion = { readonly kind: 'oversize'; readonly hoop: string } | { readonly kind: 'jefStops' };
