/** Shown while the interface loads; the same markup index.html carries before any script runs. */
export function StartupScreen() {
  return (
    <main className="startup-screen" aria-busy="true">
      <strong className="startup-brand">Tessaryn</strong>
      <div role="status">
        <span className="work-busy-spin" aria-hidden="true" />
      </div>
    </main>
  );
}
