// The road of machine files to disk: the host stages them in a package,
// asks for a file (one file) or a folder (several) and copies them there.
import { type NamedFile, byteArray, sidecarArgs } from '../documents/document-refs';
import { invokeHost } from '../host/host-bridge';

/** Null when the user cancelled; rejects with the host's error text. */
export async function runMachineExport(files: readonly NamedFile[], folder: boolean): Promise<{ count: number } | null> {
  const count = await invokeHost<number | null>('desktop_machine_export', {
    files: files.map((file) => ({ name: file.name, data: byteArray(file.data), sidecars: sidecarArgs(file.sidecars) })),
    folder,
  });
  return count === null ? null : { count };
}
