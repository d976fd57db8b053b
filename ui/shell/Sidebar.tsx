/** The panels beside the canvas; its width comes from the theme's --sidebar-w. */
export function Sidebar() {
  return <aside className="sidebar" />;
}
