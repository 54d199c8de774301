-- A chain small enough to add up by hand: three stores, five categories,
-- twelve dishes, four materials, business days 2024/03/04 and 2024/03/05.
-- Every figure the five reports print can be worked out from these rows.
CREATE TABLE xxPARAM (ParamID varchar(30), ParamValue varchar(200));
INSERT INTO xxPARAM VALUES ('CustApp', 'RT');
INSERT INTO xxPARAM VALUES ('Yesterday', '2024/03/05');

CREATE TABLE STORE (StoreID varchar(10), StoreName varchar(40), zoneno varchar(6), ListNo integer);
INSERT INTO STORE VALUES ('S01', '台北店', 'N', 1);
INSERT INTO STORE VALUES ('S02', '板橋店', 'N', 2);
INSERT INTO STORE VALUES ('S03', '台中店', 'C', 3);
INSERT INTO STORE VALUES ('S99', '停業店', 'XXX', 4);

CREATE TABLE MenuType (TypeNo integer, TypeName varchar(30));
INSERT INTO MenuType VALUES (1, '麵食');
INSERT INTO MenuType VALUES (2, '飯類');
INSERT INTO MenuType VALUES (3, '飲料');
INSERT INTO MenuType VALUES (4, '小菜');
INSERT INTO MenuType VALUES (5, '其他');

CREATE TABLE MenuItem (TypeNo integer, ItemNo integer, ItemName varchar(40), Price1 REAL, KPType varchar(4));
INSERT INTO MenuItem VALUES (1, 1, '牛肉麵', 120, 'A');
INSERT INTO MenuItem VALUES (1, 2, '炸醬麵', 80, '');
INSERT INTO MenuItem VALUES (1, 3, '陽春麵', 50, 'NI');
INSERT INTO MenuItem VALUES (2, 1, '炒飯', 90, 'B');
INSERT INTO MenuItem VALUES (2, 2, '滷肉飯', 35, 'K1');
INSERT INTO MenuItem VALUES (2, 3, '雞腿飯', 110, 'R2');
INSERT INTO MenuItem VALUES (2, 4, 'O''Neil飯', 60, 'B');
INSERT INTO MenuItem VALUES (3, 1, '紅茶', 25, 'C');
INSERT INTO MenuItem VALUES (3, 2, '紅茶', 30, 'C');
INSERT INTO MenuItem VALUES (4, 1, '泡菜', 20, 'K3');
INSERT INTO MenuItem VALUES (4, 2, '豆干', 15, 'NI');
INSERT INTO MenuItem VALUES (5, 1, '滷味', 40, 'K9');

-- store, item, day: BB, Qty, In, Out, T, OD, G, Sale, PC, PCAmt, adjust
CREATE TABLE PRODRPT (STOREID varchar(10), ItemName varchar(40), ProdDate DATETIME, BBQty REAL, Qty REAL,
  InQty REAL, OutQty REAL, TQty REAL, ODQty REAL, GQty REAL, SaleQty REAL, PCQty REAL, PCAmt REAL, adjustqty REAL);
INSERT INTO PRODRPT VALUES ('S01', '牛肉麵', '2024/03/04 00:00:00', 9, 9, 0, 0, 0, 1, 0, 5, 2, 240, 0);
INSERT INTO PRODRPT VALUES ('S01', '牛肉麵', '2024/03/05 00:00:00', 2, 10, 1, 0, 1, 1, 0, 8, 3, 360, 0);
INSERT INTO PRODRPT VALUES ('S02', '牛肉麵', '2024/03/05 00:00:00', 1, 5, 0, 1, 0, 0.5, 1, 3, 0.5, 60, -0.5);
INSERT INTO PRODRPT VALUES ('S03', '牛肉麵', '2024/03/05 00:00:00', 100, 100, 0, 0, 0, 50, 0, 0, 150, 0, 0);
INSERT INTO PRODRPT VALUES ('S01', '炒飯', '2024/03/05 00:00:00', 0, 4, 0, 0, 0, 0, 0, 4, 0, 0, 0);
INSERT INTO PRODRPT VALUES ('S02', 'O''Neil飯', '2024/03/05 00:00:00', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
INSERT INTO PRODRPT VALUES ('S01', '紅茶', '2024/03/05 00:00:00', 0, 10, 0, 0, 0, 0, 0, 6, 4, 100, 0);
INSERT INTO PRODRPT VALUES ('S01', '炸醬麵', '2024/03/05 00:00:00', 1, 2, 0, 0, 0, 1, 0, 2, 0, 0, 0);
INSERT INTO PRODRPT VALUES ('S01', '滷肉飯', '2024/03/05 00:00:00', 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0);
INSERT INTO PRODRPT VALUES ('S01', '未上架', '2024/03/05 00:00:00', 0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0);
INSERT INTO PRODRPT VALUES ('S01', '炒飯', '2024/03/06 00:00:00', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);

CREATE TABLE OrderSum (STOREID varchar(10), OPDate DATETIME, ItemName varchar(40), Qty REAL, Amt REAL);
INSERT INTO OrderSum VALUES ('S01', '2024/03/05 00:00:00', '牛肉麵', 1, 900);
INSERT INTO OrderSum VALUES ('S02', '2024/03/05 00:00:00', '牛肉麵', 1, 350);
INSERT INTO OrderSum VALUES ('S03', '2024/03/05 00:00:00', '牛肉麵', 1, 5000);
INSERT INTO OrderSum VALUES ('S01', '2024/03/04 00:00:00', '牛肉麵', 1, 77);
INSERT INTO OrderSum VALUES ('S01', '2024/03/05 00:00:00', '炒飯', 1, 360);
INSERT INTO OrderSum VALUES ('S01', '2024/03/05 00:00:00', '紅茶', 1, 150);
INSERT INTO OrderSum VALUES ('S01', '2024/03/05 00:00:00', '炸醬麵', 1, 160);

CREATE TABLE OrderI (STOREID varchar(10), OPDate DATETIME, OrderNo integer, ItemName varchar(40), Qty REAL,
  Price REAL, Amt REAL);
INSERT INTO OrderI VALUES ('S01', '2024/03/05 00:00:00', 1, '牛肉麵', 1, 100, 100);
INSERT INTO OrderI VALUES ('S01', '2024/03/05 00:00:00', 1, '牛肉麵', 1, 200, 200);
INSERT INTO OrderI VALUES ('S02', '2024/03/05 00:00:00', 1, '牛肉麵', 1, 50, 50);
INSERT INTO OrderI VALUES ('S03', '2024/03/05 00:00:00', 1, '牛肉麵', 1, 4000, 4000);
INSERT INTO OrderI VALUES ('S01', '2024/03/05 00:00:00', 1, '炒飯', 1, 90, 90);
INSERT INTO OrderI VALUES ('S01', '2024/03/04 00:00:00', 1, '炒飯', 1, 11, 11);

-- Materials (M0x) and the dishes' purchase prices (M1 to M5) share the list.
CREATE TABLE MATLIST (MatNo varchar(10), MatType varchar(10), MatName varchar(40), MatUnit varchar(6),
  MatPrice REAL, Remark varchar(40));
INSERT INTO MATLIST VALUES ('M01', '乾貨', '麵粉', '公斤', 30, '');
INSERT INTO MATLIST VALUES ('M02', '肉品', '牛肉', '公斤', 400, '進口');
INSERT INTO MATLIST VALUES ('M03', '調味', '醬油', '瓶', 80, '');
INSERT INTO MATLIST VALUES ('M04', '調味', '鹽 包', '包', 10, '');
INSERT INTO MATLIST VALUES ('M1', '成品', '牛肉麵', '碗', 70, '');
INSERT INTO MATLIST VALUES ('M2', '成品', '炸醬麵', '碗', 30, '');
INSERT INTO MATLIST VALUES ('M3', '成品', '炒飯', '盤', 40, '');
INSERT INTO MATLIST VALUES ('M4', '成品', 'O''Neil飯', '盤', 25, '');
INSERT INTO MATLIST VALUES ('M5', '成品', '滷肉飯', '碗', 10, '');

CREATE TABLE MATUSAGE (MatName varchar(40), ItemName varchar(40), UQty1 REAL);
INSERT INTO MATUSAGE VALUES ('麵粉', '牛肉麵', 0.5);
INSERT INTO MATUSAGE VALUES ('麵粉', '炸醬麵', 0.25);
INSERT INTO MATUSAGE VALUES ('麵粉', '陽春麵', 2);
INSERT INTO MATUSAGE VALUES ('牛肉', '牛肉麵', 0.25);
INSERT INTO MATUSAGE VALUES ('醬油', '牛肉麵', 0.125);
INSERT INTO MATUSAGE VALUES ('醬油', 'O''Neil飯', 0.5);

-- Purchase-order lines: received goods are order type 1.
CREATE TABLE po_i (PONo integer, sourceid varchar(10), itemname varchar(40), qty REAL, price REAL,
  ShipDate DATETIME, ordertype varchar(2));
INSERT INTO po_i VALUES (1, 'S01', '牛肉麵', 15, 70, '2024/03/04 00:00:00', '1');
INSERT INTO po_i VALUES (2, 'S01', '牛肉麵', 6, 70, '2024/03/05 00:00:00', '1');
INSERT INTO po_i VALUES (3, 'S01', '牛肉麵', 100, 70, '2024/03/05 00:00:00', '2');
INSERT INTO po_i VALUES (4, 'S02', '牛肉麵', 5, 70, '2024/03/05 00:00:00', '1');
INSERT INTO po_i VALUES (5, 'S01', '炸醬麵', 1, 30, '2024/03/05 00:00:00', '1');
INSERT INTO po_i VALUES (6, 'S02', '炸醬麵', 3, 30, '2024/03/05 00:00:00', '1');
INSERT INTO po_i VALUES (7, 'S03', '牛肉麵', 50, 70, '2024/03/05 00:00:00', '1');
INSERT INTO po_i VALUES (8, 'S01', '炒飯', 9, 40, '2024/03/06 00:00:00', '1');
INSERT INTO po_i VALUES (9, 'S01', '陽春麵', 2, 50, '2024/03/03 00:00:00', '1');
INSERT INTO po_i VALUES (10, 'S01', '滷肉飯', 4, 10, '2024/03/05 00:00:00', '1');

CREATE TABLE ProdPlan (orderDate DATETIME, ProdDate DATETIME, ItemName varchar(40), Qty REAL);
INSERT INTO ProdPlan VALUES ('2024/03/04 00:00:00', '2024/03/05 00:00:00', '牛肉麵', 20);
INSERT INTO ProdPlan VALUES ('2024/03/05 00:00:00', '2024/03/06 00:00:00', '陽春麵', 3);
INSERT INTO ProdPlan VALUES ('2024/03/04 00:00:00', '2024/03/05 00:00:00', 'O''Neil飯', 1);
INSERT INTO ProdPlan VALUES ('2024/03/05 00:00:00', '2024/03/06 00:00:00', 'O''Neil飯', 3);
INSERT INTO ProdPlan VALUES ('2024/03/03 00:00:00', '2024/03/04 00:00:00', '牛肉麵', 50);
