// Pixwand's static gallery: turns the grid's links into a full view with buttons, keys, swipe
// and an address per picture. Without this script the links open the big pictures, so nothing
// here may be needed to reach a picture. No library; works from file:// and any server.
(function () {
  'use strict';

  var links = [];
  var view, image, caption, counter, closeButton;
  var current = -1;
  var pushedEntry = false;
  var touchStart = null;

  function element(tag, className, label) {
    var node = document.createElement(tag);
    node.className = className;
    if (label) {
      node.type = 'button';
      node.setAttribute('aria-label', label);
    }
    return node;
  }

  function buildView() {
    view = element('div', 'pw-view');
    view.setAttribute('role', 'dialog');
    view.setAttribute('aria-modal', 'true');
    view.setAttribute('aria-label', 'Bildansicht');
    view.hidden = true;
    var figure = element('figure', 'pw-figure');
    image = element('img', 'pw-image');
    caption = element('figcaption', 'pw-caption');
    figure.appendChild(image);
    figure.appendChild(caption);
    counter = element('p', 'pw-counter');
    counter.setAttribute('aria-live', 'polite');
    var previous = element('button', 'pw-prev', 'Vorheriges Bild');
    var next = element('button', 'pw-next', 'N\u00e4chstes Bild');
    closeButton = element('button', 'pw-close', 'Schlie\u00dfen');
    previous.textContent = '\u2039';
    next.textContent = '\u203a';
    closeButton.textContent = '\u00d7';
    previous.addEventListener('click', function () { step(-1); });
    next.addEventListener('click', function () { step(1); });
    closeButton.addEventListener('click', close);
    // A click on the dark space around the picture closes, as on most photo pages.
    view.addEventListener('click', function (event) {
      if (event.target === view || event.target === figure) close();
    });
    view.addEventListener('touchstart', touchBegan, { passive: true });
    view.addEventListener('touchend', touchEnded, { passive: true });
    view.appendChild(figure);
    view.appendChild(counter);
    view.appendChild(previous);
    view.appendChild(next);
    view.appendChild(closeButton);
    document.body.appendChild(view);
  }

  // The picture a link opens: its srcset lets a phone take the medium output and a large
  // screen the big one; href stays the fallback for browsers without srcset.
  function setPicture(target, link) {
    var candidates = link.getAttribute('data-srcset');
    target.sizes = '100vw';
    if (candidates) target.srcset = candidates;
    else target.removeAttribute('srcset');
    target.src = link.href;
  }

  function preload(index) {
    if (links.length < 2) return;
    setPicture(new Image(), links[index]);
  }

  function show(index) {
    var link = links[index];
    var square = link.querySelector('img');
    current = index;
    image.removeAttribute('src');
    setPicture(image, link);
    image.alt = square ? square.alt : '';
    caption.textContent = link.getAttribute('data-caption') || '';
    counter.textContent = (index + 1) + ' / ' + links.length;
    view.setAttribute('data-number', link.getAttribute('data-number'));
    if (view.hidden) {
      view.hidden = false;
      document.body.classList.add('pw-open');
      closeButton.focus();
    }
    preload((index + 1) % links.length);
  }

  function hide() {
    if (view.hidden) return;
    view.hidden = true;
    document.body.classList.remove('pw-open');
    if (current >= 0) links[current].focus();
  }

  function addressOf(index) {
    return '#' + links[index].getAttribute('data-number');
  }

  // history is refused in some settings (a sandboxed frame); the view works without it.
  function setAddress(method, url) {
    try {
      history[method](method === 'pushState' ? { pixwand: true } : history.state, '', url);
      return true;
    } catch (error) {
      return false;
    }
  }

  function open(index) {
    show(index);
    pushedEntry = setAddress('pushState', addressOf(index));
  }

  function step(direction) {
    if (view.hidden) return;
    var index = (current + direction + links.length) % links.length;
    show(index);
    setAddress('replaceState', addressOf(index));
  }

  function close() {
    if (view.hidden) return;
    hide();
    if (pushedEntry) {
      pushedEntry = false;
      history.back();
    } else {
      setAddress('replaceState', location.pathname + location.search);
    }
  }

  function indexOfAddress() {
    var number = decodeURIComponent(location.hash.slice(1));
    for (var i = 0; i < links.length; ++i) {
      if (number !== '' && links[i].getAttribute('data-number') === number) return i;
    }
    return -1;
  }

  // The address decides: a picture's number shows it, anything else (the back button) closes.
  function followAddress() {
    var index = indexOfAddress();
    if (index < 0) {
      pushedEntry = false;
      hide();
    } else if (index !== current || view.hidden) {
      show(index);
    }
  }

  function keyPressed(event) {
    if (view.hidden || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'ArrowRight') step(1);
    else if (event.key === 'ArrowLeft') step(-1);
    else if (event.key === 'Escape') close();
    else if (event.key === 'Tab') keepFocusInside(event);
    else return;
    if (event.key !== 'Tab') event.preventDefault();
  }

  // The view is modal: Tab goes round its buttons instead of into the hidden page.
  function keepFocusInside(event) {
    var buttons = view.querySelectorAll('button');
    var first = buttons[0];
    var last = buttons[buttons.length - 1];
    var inside = view.contains(document.activeElement);
    if (!inside || (event.shiftKey && document.activeElement === first)) {
      event.preventDefault();
      (event.shiftKey ? last : first).focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  }

  function touchBegan(event) {
    var touch = event.changedTouches[0];
    touchStart = event.touches.length === 1 ? { x: touch.clientX, y: touch.clientY } : null;
  }

  function touchEnded(event) {
    if (!touchStart) return;
    var touch = event.changedTouches[0];
    var dx = touch.clientX - touchStart.x;
    var dy = touch.clientY - touchStart.y;
    touchStart = null;
    if (Math.abs(dx) > 40 && Math.abs(dx) > 1.5 * Math.abs(dy)) step(dx < 0 ? 1 : -1);
  }

  function linkClicked(event) {
    // A middle click or one with a modifier opens the big picture as the browser would.
    if (event.button !== 0 || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey)
      return;
    event.preventDefault();
    open(links.indexOf(event.currentTarget));
  }

  function start() {
    links = Array.prototype.slice.call(document.querySelectorAll('.pw-grid a.pw-link'));
    if (links.length === 0) return;
    buildView();
    links.forEach(function (link) { link.addEventListener('click', linkClicked); });
    document.addEventListener('keydown', keyPressed);
    window.addEventListener('popstate', followAddress);
    window.addEventListener('hashchange', followAddress);
    followAddress();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
