import { ModalShell } from '../../controls/ModalShell';
import { isTouchPrimary } from '../../host/platform';
import { translate } from '../../messages/i18n';
import { GESTURE_GROUP, type KeyToken, SHORTCUT_GROUPS, type ShortcutGroup } from './shortcut-groups';
import './shortcuts-dialog.css';

function Keys({ tokens }: { tokens: readonly KeyToken[] }) {
  return (
    <span className="shortcut-keys">
      {tokens.map((token, i) => {
        if ('cap' in token) return <kbd key={i}>{token.cap}</kbd>;
        if ('capKey' in token) return <kbd key={i}>{translate(token.capKey)}</kbd>;
        if ('word' in token) return <span key={i}>{translate(token.word)}</span>;
        return (
          <span key={i} className="shortcut-sep">
            {token.sep}
          </span>
        );
      })}
    </span>
  );
}

function Group({ group }: { group: ShortcutGroup }) {
  return (
    <section className="shortcut-group">
      <h3 className="section-title">{translate(group.title)}</h3>
      <table className="shortcut-table">
        <tbody>
          {group.rows.map((row) => (
            <tr key={row.text}>
              <td>
                <Keys tokens={row.keys} />
              </td>
              <td>{translate(row.text)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

/** The keyboard shortcuts; on a touch-first device the gestures come first. */
export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  const touch = isTouchPrimary();
  const groups = touch ? [GESTURE_GROUP, ...SHORTCUT_GROUPS] : SHORTCUT_GROUPS;
  return (
    <ModalShell
      title={translate(touch ? 'shortcuts.titleTouch' : 'shortcuts.title')}
      onClose={onClose}
      width={touch ? 920 : 560}
      footer={
        <>
          <span className="spacer" />
          <button type="button" className="btn btn-primary" onClick={onClose}>
            {translate('common.close')}
          </button>
        </>
      }
    >
      {touch && <p className="shortcut-hint">{translate('shortcuts.gestureHint')}</p>}
      <div className={touch ? 'shortcut-groups is-wide' : 'shortcut-groups'}>
        {groups.map((group) => (
          <Group key={group.title} group={group} />
        ))}
      </div>
    </ModalShell>
  );
}
