// The framework's own operations from the page in the browser: the grants
// admit only the listed keys, refuse everything else with the access text,
// and the opener opens only mailto, tel, http and https addresses.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { inject } from 'vitest';
import { hostContext, hostPageScripts, launchBrowser } from './browser';

let browser: Browser;
let context: BrowserContext;
let page: Page;

beforeAll(async () => {
  browser = await launchBrowser();
  context = await hostContext(browser);
  page = await context.newPage();
  await page.goto(inject('hostUrl'));
});

afterAll(async () => {
  await browser?.close();
});

interface Reply {
  kind: string | null;
  body: string;
}

// Posts a command from the page exactly as the page's own bridge does.
function send(command: string, args: unknown = {}): Promise<Reply> {
  return page.evaluate(
    async ([command, args]) => {
      const response = await fetch('/__tsr/ipc/' + encodeURIComponent(command as string), {
        method: 'POST',
        body: JSON.stringify(args),
        headers: { 'Content-Type': 'application/json' },
        credentials: 'same-origin',
      });
      return { kind: response.headers.get('X-Tsr-Reply'), body: await response.text() };
    },
    [command, args] as const,
  );
}

describe('capability grants', () => {
  it('refuses framework operations outside the grants with the access text', async () => {
    const refused = [
      'plugin:window|close',
      'plugin:window|set_size',
      'plugin:webview|create_webview',
      'plugin:opener|open_path',
      'plugin:dialog|open',
      'plugin:log|log',
      'plugin:android|call',
      'plugin:Window|set_focus',
      'plugin:window|set_focus ',
    ];
    for (const key of refused) {
      const reply = await send(key);
      expect(reply, key).toEqual({ kind: 'error', body: `Command ${key} not allowed by ACL` });
    }
  });

  it('answers granted operations', async () => {
    expect(await send('plugin:app|name')).toEqual({ kind: 'json', body: '"Tessaryn"' });
    expect(await send('plugin:window|get_all_windows')).toEqual({ kind: 'json', body: '["main"]' });
    expect(await send('plugin:window|set_theme', { value: null })).toEqual({ kind: 'json', body: 'null' });
  });

  it('keeps program commands out of the table', async () => {
    expect(await send('plugin')).toEqual({ kind: 'error', body: 'Command plugin not found' });
  });

  it('opens only addresses inside the opener scope', async () => {
    for (const url of ['https://example.com/download', 'mailto:help@example.com', 'tel:+4930123']) {
      expect(await send('plugin:opener|open_url', { url }), url).toEqual({ kind: 'json', body: 'null' });
    }
    for (const url of ['file:///etc/passwd', 'HTTPS://example.com', 'javascript:alert(1)']) {
      expect(await send('plugin:opener|open_url', { url }), url).toEqual({
        kind: 'error',
        body: `Not allowed to open url ${url}`,
      });
    }
    expect(await send('plugin:opener|open_url', { url: 'https://example.com', with: 'xterm' })).toEqual({
      kind: 'error',
      body: 'Not allowed to open url https://example.com with xterm',
    });
  });
});

// The web view gives every page the framework's script and the opener's
// link-click script at document start; the browser gets the very same
// scripts, taken from the host's source.
describe('link clicks', () => {
  it('sends links that would open a new window to the opener, and leaves others to the page', async () => {
    const ctx = await hostContext(browser);
    await ctx.addInitScript(await hostPageScripts());
    const clicked = await ctx.newPage();
    const opened: string[] = [];
    clicked.on('request', (request) => {
      if (request.url().endsWith('/__tsr/ipc/' + encodeURIComponent('plugin:opener|open_url')))
        opened.push((JSON.parse(request.postData() ?? '{}') as { url: string }).url);
    });
    await clicked.goto(inject('hostUrl'));

    const prevented = await clicked.evaluate(() => {
      const cases: Array<[string, string, MouseEventInit, boolean?]> = [
        ['https://a.example/blank', '_blank', {}],
        ['https://b.example/plain', '', {}],
        ['https://c.example/ctrl', '', { ctrlKey: true }],
        ['mailto:d@example.com', '', { shiftKey: true }],
        ['https://e.example/meta', '_blank', { metaKey: true }],
        ['https://f.example/alt', '_blank', { altKey: true }],
        ['https://g.example/middle', '_blank', { button: 1 }],
        ['file:///etc/passwd', '_blank', {}],
        ['tsr://localhost/index.html', '_blank', {}],
        ['https://h.example/page-handled', '_blank', {}, true],
        ['tel:+4930123', '_blank', {}],
      ];
      const outcome: Record<string, boolean> = {};
      // Runs after the opener's listener; keeps the page where it is.
      window.addEventListener('click', (event) => {
        const anchor = event.composedPath().find((n) => (n as Element).tagName === 'A') as HTMLAnchorElement;
        outcome[anchor.href] = event.defaultPrevented;
        event.preventDefault();
      });
      for (const [href, target, init, pageHandles] of cases) {
        const anchor = document.createElement('a');
        anchor.href = href;
        if (target) anchor.target = target;
        anchor.appendChild(document.createElement('span'));
        if (pageHandles) anchor.addEventListener('click', (e) => e.preventDefault());
        document.body.appendChild(anchor);
        anchor.firstChild!.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ...init }));
      }
      return outcome;
    });
    // Requests are sent in order: once this one is seen, the clicks' are too.
    await clicked.evaluate(() =>
      (window as unknown as { __TSR_INTERNALS__: { invoke(c: string, a: unknown): Promise<unknown> } }).__TSR_INTERNALS__
        .invoke('plugin:opener|open_url', { url: 'https://last.example/' }),
    );
    await expect.poll(() => opened.at(-1)).toBe('https://last.example/');
    expect(opened).toEqual([
      'https://a.example/blank',
      'https://c.example/ctrl',
      'mailto:d@example.com',
      'tel:+4930123',
      'https://last.example/',
    ]);
    expect(prevented['https://a.example/blank']).toBe(true);
    expect(prevented['https://b.example/plain']).toBe(false);
    expect(prevented['https://e.example/meta']).toBe(false);
    expect(prevented['file:///etc/passwd']).toBe(false);
    await ctx.close();
  });
});

describe('host events', () => {
  it('subscribes through the granted listen operation and hears what the host emits', async () => {
    const ctx = await hostContext(browser);
    await ctx.addInitScript(await hostPageScripts());
    const listening = await ctx.newPage();
    const sent: string[] = [];
    listening.on('request', (request) => {
      if (request.url().includes('/__tsr/ipc/')) sent.push(decodeURIComponent(request.url().split('/__tsr/ipc/')[1] ?? ''));
    });
    await listening.goto(inject('hostUrl'));
    const heard = await listening.evaluate(async () => {
      type Internals = {
        invoke(c: string, a: unknown): Promise<unknown>;
        listen(e: string, h: (e: { payload: unknown }) => void): Promise<() => void>;
      };
      const internals = (window as unknown as { __TSR_INTERNALS__: Internals }).__TSR_INTERNALS__;
      let resolve: (payload: unknown) => void = () => {};
      const payload = new Promise((r) => (resolve = r));
      const stop = await internals.listen('tsr-test-ping', (event) => resolve(event.payload));
      // The event stream may still be connecting: emit until it is heard.
      let heard: unknown;
      while (heard === undefined) {
        await internals.invoke('plugin:event|emit', { event: 'tsr-test-ping', payload: ['a.tsr'] });
        heard = await Promise.race([payload, new Promise((r) => setTimeout(() => r(undefined), 200))]);
      }
      stop();
      const refused = await internals.listen('bad name!', () => {}).then(
        () => 'subscribed',
        (error: unknown) => String(error),
      );
      return { heard, refused };
    });
    expect(heard.heard).toEqual(['a.tsr']);
    expect(heard.refused).toMatch(/^invalid args `event` for command `plugin:event\|listen`/);
    await expect.poll(() => sent.includes('plugin:event|unlisten')).toBe(true);
    expect(sent).toContain('plugin:event|listen');
    await ctx.close();
  });
});
